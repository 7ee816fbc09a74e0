// Lexical pieces shared by the query-string parsers.
#include "rest/request/tokens.hpp"

#include <cctype>

namespace orvanta::rest {

// Checks bare and quoted names, trims whitespace, splits at top-level commas and unquotes text.
// column_name joins these: it unquotes a quoted name before is_quoted_name checks it, and
// otherwise checks the bare name with is_name.
bool is_name_char(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }

bool is_name(std::string_view s) {
    // The limit counts bytes, and every byte from 0x80 up passes as a name character, so multibyte
    // text is accepted without checking its encoding.
    if (s.empty() || s.size() > 63) return false;
    for (unsigned char c : s)
        if (!is_name_char(c)) return false;
    return true;
}

bool is_quoted_name(std::string_view s) {
    if (s.empty() || s.size() > 63) return false;
    // This runs on the unquoted text, so a name holding an escaped quote or backslash is still
    // rejected.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') return false;
    return true;
}

std::string_view trim(std::string_view s) {
    // Only spaces, tabs and newlines are trimmed; a carriage return stays.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

Expected<std::vector<std::string_view>, ApiError> split_top(std::string_view s) {
    std::vector<std::string_view> out;
    int depth = 0;
    bool quoted = false;
    std::size_t start = 0;
    // Braces count like parentheses, so a literal such as {1,2} stays whole: 'a,b(c,d),e' splits
    // into a, b(c,d) and e.
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (c == '"')
            quoted = true;
        else if (c == '(' || c == '{')
            ++depth;
        else if (c == ')' || c == '}') {
            if (--depth < 0)
                return unexpected(parse_error("Unbalanced parentheses", std::string(s)));
        } else if (c == ',' && depth == 0) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quoted || depth != 0)
        return unexpected(parse_error("Unbalanced parentheses or quotes", std::string(s)));
    // The last part is always added, so an empty text gives one empty part.
    out.push_back(s.substr(start));
    return out;
}

std::string unquote(std::string_view s) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::string(s);
    std::string out;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] == '\\' && i + 2 < s.size()) ++i;
        out.push_back(s[i]);
    }
    return out;
}

std::string column_name(std::string_view s) {
    if (s.size() > 1 && s.front() == '"') {
        std::string name = unquote(s);
        return is_quoted_name(name) ? name : std::string();
    }
    return is_name(s) ? std::string(s) : std::string();
}

}  // namespace orvanta::rest
