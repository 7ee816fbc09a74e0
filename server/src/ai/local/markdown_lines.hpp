// Line-level reading of markdown notes: recognises headings, bullets, numbered items, check-list
// items, quotes and fenced code, and hands back the text without its markers. Enough structure
// for summaries and task extraction; inline styling stays in the text.
#pragma once

#include <string_view>
#include <vector>

namespace orvanta::ai::local {

enum class line_kind { blank, heading, bullet, numbered, checkbox, quote, code, plain };

struct markdown_line {
    line_kind kind = line_kind::plain;
    bool checked = false;      // for check-list items
    int heading_level = 0;     // 1..6 for headings
    std::string_view content;  // the text without markers, trimmed
    std::string_view raw;      // the whole line as written
};

/// One entry per line of `text`; lines inside ``` or ~~~ fences have kind `code`.
std::vector<markdown_line> parse_markdown_lines(std::string_view text);

/// Drops inline emphasis markers (*, _, `, ~~) and link targets "[label](url)" → "label".
std::string strip_inline_markup(std::string_view text);

}  // namespace orvanta::ai::local
