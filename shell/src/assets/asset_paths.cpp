// Request address → candidate table keys, and key → content type. The lookup that follows is by
// exact key in a fixed table, so these rules only decide which page a request gets; they are
// strict about odd paths so that no spelling reaches a key the plain path would not.
#include "assets/asset_paths.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace orvanta::assets {
namespace {

constexpr std::string_view k_origin = "orvanta://localhost";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Segments that would mean something different to a file system than to the table.
bool is_safe(std::string_view path) {
    if (path.size() > k_max_path_bytes) return false;
    for (unsigned char c : path) {
        // Control bytes and backslash are refused here, so "%0A" passes request_path and stops
        // only at this check.
        if (c < 0x20 || c == 0x7f || c == '\\') return false;
    }
    std::size_t start = 0;
    // The <= bound also checks the last segment; start then lands past size and the loop ends.
    // "a//b" or a leftover trailing "/" yields an empty segment.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

std::optional<std::string> request_path(std::string_view address) {
    // Query and fragment go before any decoding, so escapes and slashes after "?" or "#" never
    // reach a key. With neither present, npos keeps the whole address.
    address = address.substr(0, address.find_first_of("?#"));
    if (address.starts_with(k_origin)) {
        address.remove_prefix(k_origin.size());
        if (!address.empty() && address.front() != '/') return std::nullopt;  // another host
    } else if (address.find("://") != std::string_view::npos) {
        return std::nullopt;
    }
    // The trailing slash goes first, so "/" becomes "" rather than keeping a slash. Only one is
    // removed, so "login//" keeps "login/" and is_safe refuses it.
    if (address.ends_with('/')) address.remove_suffix(1);
    if (address.starts_with('/')) address.remove_prefix(1);

    std::string decoded;
    decoded.reserve(address.size());
    for (std::size_t i = 0; i < address.size(); ++i) {
        char c = address[i];
        if (c == '%') {
            // An escape needs two more characters: in "bad%4" the "%" at index 3 has only one
            // after it.
            if (i + 2 >= address.size()) return std::nullopt;
            int high = hex_value(address[i + 1]);
            int low = hex_value(address[i + 2]);
            if (high < 0 || low < 0) return std::nullopt;
            // E.g. "%20" gives 2 * 16 + 0 = 32, a space. The output is never rescanned, so "%2541"
            // gives "%41".
            c = static_cast<char>(high * 16 + low);
            // Encoded separators are refused so that "tasks%2Findex.html" cannot become a
            // two-segment key.
            if (c == '/' || c == '\\') return std::nullopt;
            i += 2;
        }
        if (c == '\0') return std::nullopt;
        decoded.push_back(c);
    }
    return decoded;
}

std::vector<std::string> candidate_keys(std::string_view address) {
    std::optional<std::string> path = request_path(address);
    // The empty check comes first, so is_safe never sees the root.
    if (!path || path->empty() || !is_safe(*path)) return {std::string(k_entry_key)};
    std::string key = "/" + *path;
    // The exact key comes first, so a file such as "/sw.js" answers as itself. The entry key stays
    // last as the fallback.
    return {key, key + ".html", key + "/index.html", std::string(k_entry_key)};
}

std::string_view content_type(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 27> types{{
        {"html", "text/html; charset=utf-8"},
        {"htm", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"mjs", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"map", "application/json"},
        {"webmanifest", "application/manifest+json"},
        {"txt", "text/plain; charset=utf-8"},
        {"xml", "application/xml"},
        {"svg", "image/svg+xml"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},
        {"webp", "image/webp"},
        {"avif", "image/avif"},
        {"ico", "image/x-icon"},
        {"woff", "font/woff"},
        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},
        {"otf", "font/otf"},
        {"mp4", "video/mp4"},
        {"webm", "video/webm"},
        {"mp3", "audio/mpeg"},
        {"wav", "audio/wav"},
        {"wasm", "application/wasm"},
    }};
    // Only a dot in the last segment counts, so "/dir.js/file" has no extension and neither does
    // "/trailing.".
    std::size_t slash = key.rfind('/');
    std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return "application/octet-stream";
    std::string_view ext = name.substr(dot + 1);
    // Only the request side is lowercased, against an all-lowercase table. ranges::equal fails on
    // unequal lengths, so "SVG" matches "svg" but "js" never matches "json".
    auto same = [ext](std::string_view known) {
        return std::ranges::equal(ext, known, [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? a - 'A' + 'a' : a) == b;
        });
    };
    for (const auto& [known, type] : types) {
        if (same(known)) return type;
    }
    return "application/octet-stream";
}

}  // namespace orvanta::assets
