// Checking select lists, filters and order against the catalogue, embeds included.
#include "rest/plan/embed.hpp"

#include "rest/plan/plan.hpp"
#include "rest/plan/relationships.hpp"

namespace orvanta::rest {
namespace {

// A computed field counts as much as a real column, and the error names the relation, for example
// "column posts.titel does not exist".
Expected<bool, ApiError> check_column(const db::RelationInfo& rel, const std::string& column) {
    if (!rel.column(column) && !rel.has_computed_field(column))
        return unexpected(unknown_column(column, rel.name));
    return true;
}

// An empty cast means no cast and passes. Any other cast must be one of allowed_cast's names, or
// the result is PGRST100 with the cast as details.
Expected<bool, ApiError> check_cast(const std::string& cast) {
    if (!cast.empty() && !allowed_cast(cast))
        return unexpected(parse_error("Unsupported cast", cast));
    return true;
}

// Resolves one embed in five steps: find its relation, pick the single key path to it, take the
// parameters addressed to `path`, check them against the target, then plan the embed's own select
// list recursively.
Expected<bool, ApiError> plan_embed(const db::RelationInfo& parent, EmbedItem& embed,
                                    std::map<std::string, EmbedParams>& params,
                                    const std::string& path, const db::Catalog& catalog) {
    const db::RelationInfo* target = catalog.relation(embed.relation);
    // An unknown relation gets the same PGRST200 code as a known one that no key links to the
    // parent.
    if (!target)
        return unexpected(ApiError{400,
                                   "PGRST200",
                                   "Could not find a relationship between '" + parent.name +
                                       "' and '" + embed.relation + "' in the schema cache",
                                   {},
                                   {}});
    auto join = find_relationship(catalog, parent.name, *target, embed.hint);
    if (!join) return unexpected(join.error());
    // A spread is accepted only on a to-one join, that is many-to-one or one-to-one.
    if (embed.spread && !join->to_one)
        return unexpected(ApiError{400,
                                   "PGRST119",
                                   "A spread operation on '" + embed.relation + "' is not possible",
                                   "'" + parent.name + "' and '" + embed.relation +
                                       "' do not form a many-to-one or one-to-one relationship",
                                   {}});
    // The entry is moved out and erased, so whatever is left in `params` after the whole select is
    // planned names no embed. Presence filters are taken first, so `sub=is.null` aimed at a nested
    // embed is not rejected as an unknown column.
    if (auto it = params.find(path); it != params.end()) {
        join->params = std::move(it->second);
        params.erase(it);
        take_presence_filters(*target, join->params.where, embed.select);
        if (auto r = check_conditions(*target, join->params.where); !r) return r;
        if (auto r = check_order(*target, join->params.order); !r) return r;
    }
    if (auto r = plan_select(*target, embed.select, params, path, catalog); !r) return r;
    // The join is attached only after the whole subtree has passed its checks.
    embed.join = std::make_shared<EmbedJoin>(std::move(*join));
    return true;
}

}  // namespace

void take_presence_filters(const db::RelationInfo& rel, std::vector<Condition>& where,
                           std::vector<SelectItem>& items) {
    // A real column or computed field with that name wins, so a filter on it stays an ordinary
    // filter. Otherwise the embed is matched by its alias, or by its relation when it has no
    // alias.
    auto embed_named = [&](const std::string& name) -> EmbedItem* {
        if (rel.column(name) || rel.has_computed_field(name)) return nullptr;
        for (auto& item : items)
            if (item.embed && (item.alias.empty() ? item.embed->relation : item.alias) == name)
                return item.embed.get();
        return nullptr;
    };
    std::erase_if(where, [&](Condition& c) {
        auto* f = std::get_if<Filter>(&c);
        // Only top-level filters of the exact form is.null with no JSON path qualify; conditions
        // inside and/or trees are left alone. `author=not.is.null` marks the embed present,
        // `author=is.null` marks it absent, and the filter leaves `where`.
        if (!f || f->op != Op::is || f->value != "null" || !f->json_path.empty()) return false;
        EmbedItem* embed = embed_named(f->column);
        if (!embed) return false;
        embed->presence = f->negated ? EmbedItem::Presence::present : EmbedItem::Presence::absent;
        return true;
    });
}

Expected<bool, ApiError> check_conditions(const db::RelationInfo& rel,
                                          const std::vector<Condition>& conds) {
    for (const auto& c : conds) {
        if (auto f = std::get_if<Filter>(&c)) {
            if (auto r = check_column(rel, f->column); !r) return r;
        } else {
            // Logic trees are walked recursively, and the first unknown column anywhere ends the
            // check.
            if (auto r = check_conditions(rel, std::get<std::shared_ptr<LogicTree>>(c)->children);
                !r)
                return r;
        }
    }
    return true;
}

Expected<bool, ApiError> check_order(const db::RelationInfo& rel,
                                     const std::vector<OrderTerm>& order) {
    for (const auto& o : order)
        if (auto r = check_column(rel, o.column); !r) return r;
    return true;
}

Expected<bool, ApiError> plan_select(const db::RelationInfo& rel, std::vector<SelectItem>& items,
                                     std::map<std::string, EmbedParams>& params,
                                     const std::string& path, const db::Catalog& catalog) {
    bool aggregates = false, embeds = false;
    for (auto& item : items) {
        if (item.embed) {
            embeds = true;
            std::string name = item.alias.empty() ? item.embed->relation : item.alias;
            // A top-level embed uses its own name as its path, and a nested one uses a dotted
            // path, for example "posts.author" under "posts".
            std::string sub = path.empty() ? name : path + "." + name;
            // Parameters may name the embed by its relation when it has an alias.
            if (!item.alias.empty() && !params.count(sub)) {
                std::string by_relation =
                    path.empty() ? item.embed->relation : path + "." + item.embed->relation;
                if (auto it = params.find(by_relation); it != params.end()) {
                    params[sub] = std::move(it->second);
                    params.erase(by_relation);
                }
            }
            if (auto r = plan_embed(rel, *item.embed, params, sub, catalog); !r) return r;
            continue;
        }
        aggregates = aggregates || !item.aggregate.empty();
        // Star items and items without a column have no name to check. Casts are checked
        // separately for the value and for the aggregate.
        if (!item.star && !item.column.empty())
            if (auto r = check_column(rel, item.column); !r) return r;
        if (auto r = check_cast(item.cast); !r) return r;
        if (auto r = check_cast(item.aggregate_cast); !r) return r;
    }
    // This is checked after the loop, so an unknown column or cast anywhere at this level is
    // reported before this conflict.
    if (aggregates && embeds)
        return unexpected(parse_error("Aggregates cannot be combined with embedded resources",
                                      "Move the aggregate into the embedded resource"));
    return true;
}

}  // namespace orvanta::rest
