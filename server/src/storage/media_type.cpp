// Media types by the grammar of HTTP (token "/" token *( ";" token "=" ( token / quoted ) )),
// and the headers that keep a stored file from acting as a page of the service's origin.
#include "storage/media_type.hpp"

#include <cstdio>

namespace orvanta::storage {

namespace {

constexpr std::size_t k_max_type_bytes = 255;

bool is_tchar(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

/// Reads a token at `pos`; empty when there is none.
std::string_view token(std::string_view s, std::size_t& pos) {
    std::size_t start = pos;
    while (pos < s.size() && is_tchar(s[pos])) ++pos;
    return s.substr(start, pos - start);
}

void skip_spaces(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t')) ++pos;
}

/// A quoted string at `pos` (which holds the opening quote); false when unterminated.
bool quoted(std::string_view s, std::size_t& pos) {
    for (++pos; pos < s.size(); ++pos) {
        if (s[pos] == '\\')
            ++pos;
        else if (s[pos] == '"')
            return ++pos, true;
    }
    return false;
}

/// The last segment of the name, with anything but plain characters replaced, for the ASCII
/// `filename` parameter; the exact name goes in `filename*`.
std::string ascii_name(std::string_view name) {
    std::string out;
    for (char c : name) out.push_back(is_tchar(c) && c != '%' && c != '\'' ? c : '_');
    return out.empty() ? "download" : out;
}

std::string percent_encoded(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace

std::string canonical_media_type(std::string_view value) {
    if (value.size() > k_max_type_bytes) return "";
    for (char c : value)
        if ((c < 0x20 && c != '\t') || c > 0x7e) return "";
    std::size_t pos = 0;
    skip_spaces(value, pos);
    auto type = token(value, pos);
    if (type.empty() || pos == value.size() || value[pos] != '/') return "";
    ++pos;
    auto subtype = token(value, pos);
    if (subtype.empty()) return "";
    std::string canonical = http::lower(std::string(type) + "/" + std::string(subtype));
    for (skip_spaces(value, pos); pos < value.size(); skip_spaces(value, pos)) {
        if (value[pos] != ';') return "";
        ++pos;
        skip_spaces(value, pos);
        auto name = token(value, pos);
        if (name.empty() || pos == value.size() || value[pos] != '=') return "";
        std::size_t start = ++pos;
        if (pos < value.size() && value[pos] == '"') {
            if (!quoted(value, pos)) return "";
        } else if (token(value, pos).empty()) {
            return "";
        }
        canonical += ";" + http::lower(name) + "=" + std::string(value.substr(start, pos - start));
    }
    return canonical;
}

void set_file_headers(http::Response& r, std::string_view content_type,
                      std::string_view object_name) {
    std::string type = canonical_media_type(content_type);
    r.set_header("Content-Type", type.empty() ? "application/octet-stream" : type);
    auto slash = object_name.rfind('/');
    auto name = slash == std::string_view::npos ? object_name : object_name.substr(slash + 1);
    r.set_header("Content-Disposition", "attachment; filename=\"" + ascii_name(name) +
                                            "\"; filename*=UTF-8''" + percent_encoded(name));
    r.set_header("Content-Security-Policy", "default-src 'none'; sandbox");
    r.set_header("X-Content-Type-Options", "nosniff");
}

}  // namespace orvanta::storage
