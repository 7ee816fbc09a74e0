// Markdown line classification for the local engine; see markdown_lines.hpp.
#include "markdown_lines.hpp"

#include <cctype>
#include <string>

#include "text.hpp"

namespace orvanta::ai::local {
namespace {

// Tests run in a fixed order and the first match wins, so "- [ ] x" becomes a check box rather
// than a bullet. Every view in the result points into the caller's text, which must outlive it.
// Example: "## Plan" gives level = find_first_not_of('#') = 2, s[2] is a space, so it is a level-2
// heading with content "Plan".
markdown_line classify(std::string_view raw) {
    markdown_line line;
    line.raw = raw;
    std::string_view s = trim(raw);
    if (s.empty()) {
        line.kind = line_kind::blank;
        return line;
    }
    if (s.front() == '#') {
        std::size_t level = s.find_first_not_of('#');
        // Needs one to six hashes followed by a space; "#tag", "#######" and a line of only hashes
        // fall through to the later tests and usually end as plain.
        if (level != std::string_view::npos && level <= 6 && s[level] == ' ') {
            line.kind = line_kind::heading;
            line.heading_level = static_cast<int>(level);
            line.content = trim(s.substr(level));
            return line;
        }
    }
    if (s.front() == '>') {
        line.kind = line_kind::quote;
        line.content = trim(s.substr(1));
        return line;
    }
    // A marker counts as a bullet only when a space follows it, so "**bold**" or "-5" are not
    // bullets.
    bool bullet = s.size() > 1 && (s[0] == '-' || s[0] == '*' || s[0] == '+') && s[1] == ' ';
    std::string_view rest = bullet ? trim(s.substr(2)) : s;
    // A check box may come with or without a bullet: "- [ ] x", "[x] x".
    if (rest.size() >= 3 && rest[0] == '[' && rest[2] == ']' &&
        (rest[1] == ' ' || rest[1] == 'x' || rest[1] == 'X') &&
        (rest.size() == 3 || rest[3] == ' ')) {
        line.kind = line_kind::checkbox;
        line.checked = rest[1] != ' ';
        line.content = trim(rest.substr(3));
        return line;
    }
    if (bullet) {
        line.kind = line_kind::bullet;
        line.content = rest;
        return line;
    }
    // Accepts one to three digits, then '.' or ')', then a space: "12) Call" gives content "Call",
    // while "2024. Bilan" has four digits and stays plain.
    std::size_t digits = 0;
    while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
    if (digits > 0 && digits < 4 && digits + 1 < s.size() &&
        (s[digits] == '.' || s[digits] == ')') && s[digits + 1] == ' ') {
        line.kind = line_kind::numbered;
        line.content = trim(s.substr(digits + 1));
        return line;
    }
    // substr(3) drops the marker's three bytes and trim removes the space after them.
    if (s.starts_with("\xE2\x80\xA2 ")) {  // "• " typed or pasted bullets
        line.kind = line_kind::bullet;
        line.content = trim(s.substr(3));
        return line;
    }
    line.kind = line_kind::plain;
    line.content = s;
    return line;
}

}  // namespace

// Splits on '\n' and drops a trailing '\r'. The loop runs while start <= size, so the result has
// one more entry than the text has newlines: empty text gives one blank line, and "a\n" gives "a"
// then a blank.
std::vector<markdown_line> parse_markdown_lines(std::string_view text) {
    std::vector<markdown_line> lines;
    bool in_fence = false;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(start, end - start);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string_view s = trim(raw);
        // Opening and closing fence lines are both kept as code. Any ``` or ~~~ line toggles the
        // state, so either marker can close the other, and an unclosed fence makes every later
        // line code.
        if (s.starts_with("```") || s.starts_with("~~~")) {
            in_fence = !in_fence;
            lines.push_back({line_kind::code, false, 0, {}, raw});
        } else if (in_fence) {
            lines.push_back({line_kind::code, false, 0, {}, raw});
        } else {
            lines.push_back(classify(raw));
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    return lines;
}

std::string strip_inline_markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '[') {
            std::size_t close = text.find("](", i);
            std::size_t end = close == std::string_view::npos ? close : text.find(')', close);
            // Only a link whose ')' comes before the next newline is rewritten; otherwise the '['
            // falls through and is kept as text.
            if (end != std::string_view::npos && text.find('\n', i) > end) {
                out += strip_inline_markup(text.substr(i + 1, close - i - 1));
                i = end;
                continue;
            }
        }
        // '*' and '`' are always dropped. '_' is dropped only at either end of the text or next to
        // a non-alphanumeric char, so "my_var" keeps its underscore while "_note_" loses both.
        if (c == '*' || c == '`' ||
            (c == '_' && (i == 0 || i + 1 == text.size() ||
                          !std::isalnum(static_cast<unsigned char>(text[i - 1])) ||
                          !std::isalnum(static_cast<unsigned char>(text[i + 1]))))) {
            continue;
        }
        // Only the pair "~~" is dropped; a single '~' is kept.
        if (c == '~' && i + 1 < text.size() && text[i + 1] == '~') {
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

}  // namespace orvanta::ai::local
