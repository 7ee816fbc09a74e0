// SQL for filters and logic trees, JSON paths, order and paging, every value bound.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rest/request/query_ast.hpp"
#include "rest/sql/builder.hpp"

namespace orvanta::rest {

/// `qual` is the quoted qualifier of the relation the names belong to.
std::string conditions_sql(const std::vector<Condition>& conds, bool is_or, const std::string& qual,
                           Builder& b);
/// `column` followed by its JSON path (`-> $1`, `->> $2::int` ...).
std::string json_path_sql(std::string column, const std::vector<JsonStep>& path, Builder& b);
std::string order_sql(const std::vector<OrderTerm>& order, const std::string& qual, Builder& b);
std::string paging_sql(std::optional<long> limit, std::optional<long> offset);

}  // namespace orvanta::rest
