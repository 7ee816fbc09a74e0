// Minimal UTF-8 decoding and encoding for the engine's text handling; malformed bytes decode
// as U+FFFD one byte at a time so scanning always advances.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvanta::ai::local::utf8 {

/// Decodes the code point at `pos` and advances `pos` past it.
char32_t next(std::string_view text, std::size_t& pos);

void append(std::string& out, char32_t cp);

/// Letters and digits of the Latin, Greek, Cyrillic and CJK ranges; not punctuation or symbols.
bool is_word_char(char32_t cp);

bool is_apostrophe(char32_t cp);

/// Upper- and lower-case mapping for ASCII and Latin-1/Latin Extended-A letters.
char32_t to_upper(char32_t cp);
char32_t to_lower(char32_t cp);

}  // namespace orvanta::ai::local::utf8
