// Rows as CSV (RFC 4180): a header of the first row's keys, then one line per row.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::rest {

/// `json` is an array of objects, as the statement answers; an empty array gives "".
std::string rows_to_csv(std::string_view json);

}  // namespace orvanta::rest
