// The static web root.
#include "web/static_site.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assets/asset_paths.hpp"

namespace orvanta::web {
namespace fs = std::filesystem;

// If the root cannot be made canonical, the index stays empty and serve always returns nullopt. An
// error while walking stops the walk silently and keeps what was indexed so far.
StaticSite::StaticSite(const std::string& root) {
    std::error_code ec;
    fs::path base = fs::canonical(root, ec);
    if (ec) return;
    for (auto it = fs::recursive_directory_iterator(base, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // Symbolic links are skipped even when they point at regular files, so only real files
        // enter the index.
        if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
        // Keys use forward slashes, e.g. <root>/assets/app.js becomes "/assets/app.js".
        std::string rel = fs::relative(it->path(), base, ec).generic_string();
        if (!ec) m_files["/" + rel] = it->path().string();
    }
}

// Candidate keys are tried in order, and the first one that is indexed and still opens wins. The
// file is read from disk on every request. HEAD gets the same headers with an empty body.
std::optional<http::Response> StaticSite::serve(const http::Request& req) const {
    if (req.method != "GET" && req.method != "HEAD") return std::nullopt;
    for (const auto& key : assets::candidate_keys(req.path)) {
        auto it = m_files.find(key);
        if (it == m_files.end()) continue;
        std::ifstream in(it->second, std::ios::binary);
        if (!in) continue;
        std::stringstream buf;
        buf << in.rdbuf();
        http::Response r;
        r.status = 200;
        r.body = req.method == "HEAD" ? std::string() : buf.str();
        r.set_header("Content-Type", std::string(assets::content_type(key)));
        // Hashed bundle names change with their content; pages must be re-read every time.
        bool hashed = key.rfind("/assets/", 0) == 0;
        r.set_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
        return r;
    }
    return std::nullopt;
}

}  // namespace orvanta::web
