// The page bridge's single entry: decodes a message, checks it against the permission table,
// runs the command's handler and turns every failure into a rejected call. No exception and no
// malformed message gets past it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "bridge/call.hpp"
#include "config/permissions.hpp"

namespace orvanta::bridge {

using handler = std::function<void(const call_ptr&)>;

/// A decoded message: {"command": "<set>.<name>", "args": {...}}.
struct request {
    std::string command;
    boost::json::object args;
};

/// Decodes a message; throws command_error on anything else than the shape above.
request parse_request(std::string_view message);

/// Who sent a call: the window's label and the origin of the frame the call came from.
struct sender {
    std::string window;
    std::string origin;
};

class router {
  public:
    explicit router(const config::permission_table& permissions) : m_permissions(permissions) {}

    void add(std::string command, handler run);

    /// Answers `message` from `from` through `finish`, exactly once.
    void handle(std::string_view message, const sender& from, finish_fn finish) const;

  private:
    const config::permission_table& m_permissions;
    std::map<std::string, handler, std::less<>> m_handlers;
};

}  // namespace orvanta::bridge
