// Parses the query string of a REST request (select=, filters, or=/and=, order=, limit=,
// offset=, on_conflict=, columns=) into a Query. Pure: no catalogue, no SQL.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rest/errors.hpp"
#include "rest/request/query_ast.hpp"
#include "util/expected.hpp"

namespace orvanta::rest {

/// `pairs` are the decoded query parameters in order. With `is_rpc_get`, parameters that are
/// not reserved words become procedure arguments instead of filters.
Expected<Query, ApiError> parse_query(const std::vector<std::pair<std::string, std::string>>& pairs,
                                      bool is_rpc_get = false);

Expected<std::vector<SelectItem>, ApiError> parse_select(std::string_view text);
/// A column with an optional JSON path: `data->a->>b`.
Expected<std::pair<std::string, std::vector<JsonStep>>, ApiError> parse_field(
    std::string_view text);
Expected<std::vector<OrderTerm>, ApiError> parse_order(std::string_view text);
/// One "op.value" operand (after the column), e.g. "not.in.(1,2)".
Expected<Filter, ApiError> parse_filter(std::string column, std::string_view operand);
/// The parenthesised body of or=/and=, e.g. "(a.eq.1,and(b.gt.2,c.is.null))".
Expected<std::shared_ptr<LogicTree>, ApiError> parse_logic(bool is_or, bool negated,
                                                           std::string_view text);

}  // namespace orvanta::rest
