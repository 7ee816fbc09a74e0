// The select list of one level as SQL: columns, casts, JSON paths, aggregates, and each
// embedded resource as a lateral subquery whose rows arrive as one JSON value.
#pragma once

#include <string>
#include <vector>

#include "rest/request/query_ast.hpp"
#include "rest/sql/builder.hpp"

namespace orvanta::rest {

struct Projection {
    std::string columns;      // the select list
    std::string joins;        // " LEFT JOIN LATERAL (...) ..." per embed
    std::string inner_joins;  // the joins of !inner embeds alone: they drop parent rows
    std::string group_by;     // " GROUP BY ..." when aggregates are present
};

/// `EXISTS (...)` or `NOT EXISTS (...)` for each embed of `items` with a presence filter, joined
/// by AND; empty when there is none. `qual` as for project().
std::string presence_sql(const std::vector<SelectItem>& items, const std::string& qual, Builder& b);

/// " WHERE ..." for one level's filters and its embeds' presence filters; empty without any.
std::string where_clause(const std::vector<Condition>& where, const std::vector<SelectItem>& select,
                         const std::string& qual, Builder& b);

/// `qual` is the quoted qualifier of the relation `items` belong to; empty items mean `*`.
Projection project(const std::vector<SelectItem>& items, const std::string& qual, Builder& b);

}  // namespace orvanta::rest
