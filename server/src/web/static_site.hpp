// Serves the front end's build folder (--web-root) at "/": an index of the files that exist
// is built at start-up and requests are resolved through the desktop shell's page resolution
// (orvanta::assets::candidate_keys), looked up by exact key, so nothing outside it is reachable.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "http/message.hpp"

namespace orvanta::web {

class StaticSite {
  public:
    /// Indexes every regular file under `root` (symbolic links are not followed).
    explicit StaticSite(const std::string& root);
    std::size_t size() const { return m_files.size(); }
    /// nullopt when no candidate key exists in the index.
    std::optional<http::Response> serve(const http::Request& req) const;

  private:
    std::map<std::string, std::string> m_files;  // key "/a/b.js" -> absolute path
};

}  // namespace orvanta::web
