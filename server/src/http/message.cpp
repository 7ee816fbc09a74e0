// Header look-up and query-string decoding shared by every handler.
#include "http/message.hpp"

#include <algorithm>
#include <cctype>

namespace orvanta::http {

// Copies the text and lower-cases it byte by byte. The cast to unsigned char keeps bytes above 127
// from reaching std::tolower as negative values.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Request headers are keyed by their lower-cased name, so lowering the look-up name makes the
// match case-insensitive. An absent header and an empty one both give "".
std::string Request::header(std::string_view name) const {
    auto it = headers.find(lower(name));
    return it == headers.end() ? std::string() : it->second;
}

bool Request::has_header(std::string_view name) const { return headers.count(lower(name)) > 0; }

// Response headers keep their order and the spelling first given. A name that differs only in case
// replaces the value in place, so setting "content-type" after "Content-Type" leaves one entry,
// still spelled "Content-Type".
void Response::set_header(std::string name, std::string value) {
    for (auto& [n, v] : headers) {
        if (lower(n) == lower(name)) {
            v = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

// Uses the same case-insensitive linear scan as set_header. When headers were added only through
// set_header, at most one entry can match.
std::optional<std::string> Response::header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (lower(n) == lower(name)) return v;
    return std::nullopt;
}

Response Response::json(int status, std::string body) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.set_header("Content-Type", "application/json; charset=utf-8");
    return r;
}

Response Response::text(int status, std::string body) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.set_header("Content-Type", "text/plain; charset=utf-8");
    return r;
}

// Gives the value of one hex digit in either case, or -1, which percent_decode treats as a
// malformed escape.
static int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// With plus_as_space, "a%2Fb+c" decodes to "a/b c"; without it, to "a/b+c". "%4" or "%zz" give
// nullopt instead of passing through. The output is never longer than the input, so the reserve
// covers it.
std::optional<std::string> percent_decode(std::string_view s, bool plus_as_space) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            // The escape needs two more characters, so with i at the '%', s.size() must be at
            // least i + 3.
            if (i + 2 >= s.size()) return std::nullopt;
            int hi = hex_value(s[i + 1]), lo = hex_value(s[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // Any byte is produced, %00 included, so the result need not be valid UTF-8.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plus_as_space) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Every byte except ASCII letters, digits and -_.~ becomes an upper-case escape. For example, "a
// b/c" gives "a%20b%2Fc", and the UTF-8 bytes of "é" give "%C3%A9".
std::string percent_encode(std::string_view s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Splits on '&' and skips empty segments. A segment without '=' gets an empty value, and only the
// first '=' splits. Duplicates stay in order. For example, "q=a+b&&x&k=1=2" gives ("q","a b"),
// ("x",""), ("k","1=2").
std::optional<std::vector<std::pair<std::string, std::string>>> parse_query(
    std::string_view query) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t pos = 0;
    // The empty check makes an empty query return an empty list at once. Otherwise the loop ends
    // at the break once no '&' remains.
    while (pos <= query.size() && !query.empty()) {
        std::size_t amp = query.find('&', pos);
        std::string_view part =
            query.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos);
        if (!part.empty()) {
            std::size_t eq = part.find('=');
            auto name = percent_decode(part.substr(0, eq), true);
            auto value = percent_decode(
                eq == std::string_view::npos ? std::string_view() : part.substr(eq + 1), true);
            // One malformed escape in any name or value rejects the whole query.
            if (!name || !value) return std::nullopt;
            out.emplace_back(std::move(*name), std::move(*value));
        }
        if (amp == std::string_view::npos) break;
        pos = amp + 1;
    }
    return out;
}

}  // namespace orvanta::http
