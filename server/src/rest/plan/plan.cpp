// Catalogue checks for every name a REST request uses.
#include "rest/plan/plan.hpp"

#include <algorithm>
#include <set>

#include "rest/plan/embed.hpp"
#include "rest/plan/rpc.hpp"

namespace orvanta::rest {
namespace json = boost::json;

bool allowed_cast(const std::string& type) {
    // The set is built once, and matching is exact and case-sensitive, so "int4" passes while
    // "INT4" does not.
    static const std::set<std::string> types = {
        "text",      "varchar",     "integer",  "int",    "int4",      "bigint", "int8",
        "smallint",  "int2",        "numeric",  "real",   "float4",    "float8", "double precision",
        "boolean",   "bool",        "json",     "jsonb",  "uuid",      "date",   "time",
        "timestamp", "timestamptz", "interval", "text[]", "integer[]", "uuid[]"};
    return types.count(type) > 0;
}

namespace {

// Body columns come from the columns parameter when it is given, otherwise from the body's keys in
// first-seen order. Unlike select items, each must be a real column of the relation; computed
// fields do not count.
Expected<bool, ApiError> plan_body_columns(Plan& plan, const ApiRequest& req) {
    const auto& rel = *plan.relation;
    std::vector<std::string> cols = req.query.columns;
    const json::value& body = *req.body;
    auto collect = [&](const json::object& o) {
        for (const auto& kv : o) {
            std::string k(kv.key());
            if (std::find(cols.begin(), cols.end(), k) == cols.end()) cols.push_back(k);
        }
    };
    // With explicit columns the body's keys are never read, so keys outside the list are not
    // checked here.
    bool explicit_columns = !cols.empty();
    if (body.is_object()) {
        if (!explicit_columns) collect(body.as_object());
    } else if (body.is_array() && plan.action == Action::insert) {
        for (const auto& item : body.as_array()) {
            if (!item.is_object()) return unexpected(body_error("All object keys must match"));
            if (!explicit_columns) collect(item.as_object());
        }
    } else {
        return unexpected(body_error(plan.action == Action::update
                                         ? "Update body must be a JSON object"
                                         : "Body must be a JSON object or array"));
    }
    for (const auto& c : cols)
        if (!rel.column(c)) return unexpected(unknown_body_column(c, rel.name));
    plan.body_columns = std::move(cols);
    plan.body_json = json::serialize(body);
    return true;
}

}  // namespace

Expected<const db::Catalog*, ApiError> schema_catalog(const db::SchemaCache& cache,
                                                      const std::string& profile) {
    // An empty profile selects the first exposed schema. Any name the cache cannot find gets 406
    // PGRST106, listing the exposed schemas.
    const db::Catalog* catalog = profile.empty() ? &cache.first() : cache.find(profile);
    if (!catalog) return unexpected(unexposed_schema(cache.exposed));
    return catalog;
}

Expected<Plan, ApiError> make_plan(ApiRequest req, const db::Catalog& catalog) {
    Plan plan;
    plan.action = req.action;
    plan.prefer = req.prefer;
    plan.singular = req.singular;
    plan.strip_nulls = req.strip_nulls;
    plan.media = req.media;
    plan.head = req.head;
    // A call keeps its query as given and leaves every catalogue check to plan_rpc.
    if (req.action == Action::rpc) {
        plan.query = std::move(req.query);
        return plan_rpc(std::move(plan), req, catalog);
    }
    plan.relation = catalog.relation(req.target);
    if (!plan.relation) return unexpected(unknown_relation(catalog.schema, req.target));
    const auto& rel = *plan.relation;
    // plan_select removes each embedded-parameter entry it uses, so anything remaining names
    // nothing in the select. Because the map is ordered, the error reports the alphabetically
    // first leftover path.
    if (auto r = plan_select(rel, req.query.select, req.query.embedded, "", catalog); !r)
        return unexpected(r.error());
    if (!req.query.embedded.empty()) {
        const std::string& path = req.query.embedded.begin()->first;
        return unexpected(
            ApiError{400,
                     "PGRST108",
                     "'" + path + "' is not an embedded resource in this request",
                     {},
                     "Verify that '" + path + "' is included in the 'select' query parameter."});
    }
    // Presence filters must leave `where` before check_conditions, which would otherwise reject an
    // embed's name as an unknown column.
    take_presence_filters(rel, req.query.where, req.query.select);
    if (auto r = check_conditions(rel, req.query.where); !r) return unexpected(r.error());
    if (auto r = check_order(rel, req.query.order); !r) return unexpected(r.error());
    if (req.action == Action::insert || req.action == Action::update) {
        if (auto r = plan_body_columns(plan, req); !r) return unexpected(r.error());
    }
    if (req.action == Action::insert && plan.prefer.resolution != Preferences::Resolution::none) {
        // An upsert targets on_conflict when it is given, and the primary key otherwise. With
        // neither, there is no conflict target and the request fails, and every named column must
        // exist.
        plan.conflict_columns =
            req.query.on_conflict.empty() ? rel.primary_key : req.query.on_conflict;
        if (plan.conflict_columns.empty())
            return unexpected(
                ApiError{400, "PGRST100", "Upsert needs on_conflict or a primary key", {}, {}});
        for (const auto& c : plan.conflict_columns)
            if (!rel.column(c)) return unexpected(unknown_column(c, rel.name));
    }
    // The query is moved last, after every check that reads req.query.
    plan.query = std::move(req.query);
    return plan;
}

}  // namespace orvanta::rest
