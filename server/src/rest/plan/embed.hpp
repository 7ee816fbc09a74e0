// Select lists checked against the catalogue, with each embedded resource resolved to the
// foreign key (or join table) that relates it to its parent.
#pragma once

#include <string>
#include <vector>

#include "db/catalog.hpp"
#include "rest/errors.hpp"
#include "rest/request/query_ast.hpp"
#include "util/expected.hpp"

namespace orvanta::rest {

/// How an embedded relation joins its parent.
struct EmbedJoin {
    const db::RelationInfo* target = nullptr;
    bool to_one = false;
    /// (column of the target, or of the join table when there is one; column of the parent)
    std::vector<std::pair<std::string, std::string>> on;
    const db::RelationInfo* junction = nullptr;
    std::vector<std::pair<std::string, std::string>> junction_target;  // (junction, target)
    EmbedParams params;  // the embed's own filters, order and paging, checked
};

/// Checks `items` against `rel` and resolves every embed under it. `params` are the query's
/// embedded parameters, taken by the embeds they name; `path` is this level's dotted path.
Expected<bool, ApiError> plan_select(const db::RelationInfo& rel, std::vector<SelectItem>& items,
                                     std::map<std::string, EmbedParams>& params,
                                     const std::string& path, const db::Catalog& catalog);

/// Moves each filter `name=is.null` or `name=not.is.null` of `where` that names an embed of
/// `items` (by alias or relation) rather than a column of `rel` onto that embed.
void take_presence_filters(const db::RelationInfo& rel, std::vector<Condition>& where,
                           std::vector<SelectItem>& items);

/// Checks the columns filters and order terms name.
Expected<bool, ApiError> check_conditions(const db::RelationInfo& rel,
                                          const std::vector<Condition>& conds);
Expected<bool, ApiError> check_order(const db::RelationInfo& rel,
                                     const std::vector<OrderTerm>& order);

}  // namespace orvanta::rest
