// Lexical pieces shared by the query-string parsers: names, quoting, top-level splitting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rest/errors.hpp"
#include "util/expected.hpp"

namespace orvanta::rest {

bool is_name_char(unsigned char c);
/// A bare name: letters, digits, `_`, `$` and non-ASCII, at most 63 bytes.
bool is_name(std::string_view s);
/// A name as the client may quote it ("first name"): printable text without quotes or
/// backslashes, at most 63 bytes.
bool is_quoted_name(std::string_view s);
std::string_view trim(std::string_view s);
/// Splits at top-level commas, respecting parentheses, braces and double-quoted strings.
Expected<std::vector<std::string_view>, ApiError> split_top(std::string_view s);
/// Removes surrounding double quotes and backslash escapes: "a\"b" -> a"b.
std::string unquote(std::string_view s);
/// A column name as written: quoted (any printable text) or bare. Empty when invalid.
std::string column_name(std::string_view s);

}  // namespace orvanta::rest
