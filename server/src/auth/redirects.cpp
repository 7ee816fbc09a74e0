// Redirect allow-list checks on normalised URLs (Boost.URL).
#include "auth/redirects.hpp"

#include <array>
#include <boost/url.hpp>
#include <cctype>
#include <string_view>

namespace orvanta::auth {
namespace {

constexpr std::array<std::string_view, 4> k_service_paths = {"/auth/v1", "/rest/v1", "/storage/v1",
                                                             "/realtime/v1"};

struct Parts {
    std::string origin;
    std::string path;
    std::string normalised;  // the whole URL
};

std::string without_trailing_slash(std::string path) {
    while (!path.empty() && path.back() == '/') path.pop_back();
    return path;
}

/// Origin and decoded path of an absolute URL without user information, or nullopt.
std::optional<Parts> parts_of(std::string_view text) {
    auto parsed = boost::urls::parse_absolute_uri(text);
    if (!parsed) return std::nullopt;
    boost::urls::url normalised(*parsed);
    normalised.normalize();
    // Read back from a fresh parse: Boost.URL 1.81 leaves the decoded path's length stale after
    // normalize() when dot segments were removed (the path would keep trailing padding).
    auto reparsed = boost::urls::parse_absolute_uri(normalised.buffer());
    if (!reparsed) return std::nullopt;
    boost::urls::url_view u = *reparsed;
    if (u.has_userinfo() || u.encoded_host().empty()) return std::nullopt;
    // A path must begin with "/" after the authority; anything else (e.g. a port with a dot)
    // would be read differently by a browser.
    if (!u.encoded_path().empty() && u.encoded_path().front() != '/') return std::nullopt;
    std::string origin = std::string(u.scheme()) + "://" + std::string(u.encoded_host());
    if (u.has_port()) origin += ":" + std::string(u.port());
    for (char& c : origin) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string path = u.path();
    // An encoded "/" or "\" would let a server see another path than the one compared here.
    if (std::string_view(u.encoded_path()).find("%2F") != std::string_view::npos ||
        std::string_view(u.encoded_path()).find("%5C") != std::string_view::npos ||
        path.find('\\') != std::string::npos)
        return std::nullopt;
    return Parts{origin, path.empty() ? "/" : path, std::string(u.buffer())};
}

bool under(const std::string& path, const std::string& prefix) {
    if (prefix.empty()) return true;
    return path.compare(0, prefix.size(), prefix) == 0 &&
           (path.size() == prefix.size() || path[prefix.size()] == '/');
}

}  // namespace

RedirectPolicy::RedirectPolicy(const std::vector<std::string>& allowed,
                               const std::string& public_url) {
    for (const auto& a : allowed)
        if (auto p = parts_of(a)) m_allowed.push_back({p->origin, without_trailing_slash(p->path)});
    if (auto p = parts_of(public_url)) {
        m_public_origin = p->origin;
        m_public_path = without_trailing_slash(p->path);
    }
}

std::optional<std::string> RedirectPolicy::check(const std::string& requested) const {
    auto p = parts_of(requested);
    if (!p) return std::nullopt;
    if (p->origin == m_public_origin)
        for (auto service : k_service_paths)
            if (under(p->path, m_public_path + std::string(service))) return std::nullopt;
    for (const auto& a : m_allowed)
        if (a.origin == p->origin && under(p->path, a.path)) return p->normalised;
    return std::nullopt;
}

}  // namespace orvanta::auth
