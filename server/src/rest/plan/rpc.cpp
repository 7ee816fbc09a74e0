// Overload resolution by argument names, the single unnamed parameter, and result queries.
#include "rest/plan/rpc.hpp"

#include <algorithm>
#include <set>

#include "rest/plan/embed.hpp"
#include "rest/request/query_parser.hpp"

namespace orvanta::rest {
namespace json = boost::json;

namespace {

// True when any argument of `f` is named `name`; unnamed arguments have an empty name, so only an
// empty `name` can match them.
bool has_arg(const db::FunctionInfo& f, const std::string& name) {
    return std::any_of(f.args.begin(), f.args.end(),
                       [&](const db::FunctionArg& a) { return a.name == name; });
}

/// One unnamed json or jsonb parameter: it takes the whole body.
bool takes_whole_body(const db::FunctionInfo& f) {
    // The type test compares the exact strings "json" and "jsonb". Callers use this only as a
    // fallback when no overload fits by argument names.
    return f.args.size() == 1 && f.args[0].name.empty() &&
           (f.args[0].type == "json" || f.args[0].type == "jsonb");
}

// The name test runs both ways: every given name must be an argument of `f`, and every leading
// argument without a default must be among the given names. Example: for f(a, b, c) with defaults
// = 1, required = 2, so {a, b} and {a, b, c} fit, while {a} and {a, d} do not.
bool fits(const db::FunctionInfo& f, const std::vector<std::string>& given) {
    for (const auto& n : given)
        if (!has_arg(f, n)) return false;
    // Defaults cover the trailing arguments, so only the first `required` arguments must be named.
    std::size_t required = f.args.size() - static_cast<std::size_t>(f.defaults);
    for (std::size_t i = 0; i < required; ++i)
        if (std::find(given.begin(), given.end(), f.args[i].name) == given.end()) return false;
    return true;
}

// Renders a candidate for the ambiguity message, e.g. "s.f(a => int4, jsonb)"; an unnamed argument
// shows its type only.
std::string signature(const db::FunctionInfo& f) {
    std::string out = f.schema + "." + f.name + "(";
    for (std::size_t i = 0; i < f.args.size(); ++i)
        out += (i ? ", " : "") + (f.args[i].name.empty() ? "" : f.args[i].name + " => ") +
               f.args[i].type;
    return out + ")";
}

// Builds a 404 PGRST202 that lists the given names comma-separated, or says "without parameters"
// when there are none.
ApiError no_function(const std::string& schema, const std::string& name,
                     const std::vector<std::string>& given) {
    std::string names;
    for (const auto& n : given) names += (names.empty() ? "" : ", ") + n;
    return {404,
            "PGRST202",
            "Could not find the function " + schema + "." + name + "(" + names +
                ") in the schema cache",
            "Searched for the function " + schema + "." + name +
                (given.empty() ? " without parameters" : " with parameters " + names) +
                " or with a single unnamed json/jsonb parameter, but no matches were found in "
                "the schema cache.",
            {}};
}

// Returns true without any checks when the request has no select, filters, order, limit or offset.
// Otherwise the function must return rows with known columns, and the select, filters and order
// are checked against those columns.
Expected<bool, ApiError> plan_result_query(Plan& plan) {
    const auto& fn = *plan.function;
    Query& q = plan.query;
    bool asks = !q.select.empty() || !q.where.empty() || !q.order.empty() || q.limit || q.offset;
    if (!asks) return true;
    if (!fn.returns_composite || fn.result.columns.empty())
        return unexpected(
            parse_error("Only functions returning rows take select, filters, "
                        "order or paging",
                        fn.name));
    if (auto r = plan_select(fn.result, q.select, q.embedded, "", *plan.catalog); !r)
        return unexpected(r.error());
    // Any entry still left in q.embedded after plan_select is an error. The message names the
    // first key in map order, which is alphabetical.
    if (!q.embedded.empty())
        return unexpected(ApiError{
            400,
            "PGRST108",
            "'" + q.embedded.begin()->first + "' is not an embedded resource in this request",
            {},
            {}});
    take_presence_filters(fn.result, q.where, q.select);
    if (auto r = check_conditions(fn.result, q.where); !r) return unexpected(r.error());
    if (auto r = check_order(fn.result, q.order); !r) return unexpected(r.error());
    return true;
}

}  // namespace

// Collects the argument names the request gives. For a body these are the keys of a JSON object;
// for GET and HEAD they are the query keys that name an argument. Exactly one overload must then
// fit those names, or take the whole body.
Expected<Plan, ApiError> plan_rpc(Plan plan, const ApiRequest& req, const db::Catalog& catalog) {
    const auto* overloads = catalog.function(req.target);
    if (!overloads) return unexpected(no_function(catalog.schema, req.target, {}));
    std::vector<std::string> given;
    // An array or scalar body gives no names, so only a single unnamed json/jsonb overload can
    // match it.
    bool body_is_object = req.body && req.body->is_object();
    if (req.body) {
        if (body_is_object)
            for (const auto& kv : req.body->as_object()) given.emplace_back(kv.key());
        // The body is serialized whole whatever its shape; the chosen overload decides how it is
        // passed.
        plan.body_json = json::serialize(*req.body);
    } else {
        // GET and HEAD: parameters naming an argument are arguments, the rest filter the rows.
        for (const auto& [k, v] : plan.query.rpc_args) {
            // A key counts as an argument if any overload has it, not only the one finally chosen.
            // Example: `?a=1&id=eq.5` against f(a) gives given = {a} and adds the filter id=eq.5
            // on the result rows.
            bool argument = std::any_of(overloads->begin(), overloads->end(),
                                        [&](const db::FunctionInfo& f) { return has_arg(f, k); });
            if (argument) {
                given.push_back(k);
                continue;
            }
            auto f = parse_filter(k, v);
            if (!f) return unexpected(f.error());
            plan.query.where.emplace_back(std::move(*f));
        }
    }
    std::vector<const db::FunctionInfo*> found;
    for (const auto& f : *overloads)
        if (body_is_object || !req.body ? fits(f, given) : false) found.push_back(&f);
    // The whole-body fallback needs a body and applies only when nothing fits by name, so GET and
    // HEAD can never reach it.
    if (found.empty() && req.body)
        for (const auto& f : *overloads)
            if (takes_whole_body(f)) found.push_back(&f);
    if (found.empty()) return unexpected(no_function(catalog.schema, req.target, given));
    // Several fitting overloads give a 300 PGRST203 that lists each candidate's signature.
    if (found.size() > 1) {
        std::string list;
        for (const auto* f : found) list += (list.empty() ? "" : ", ") + signature(*f);
        return unexpected(ApiError{300,
                                   "PGRST203",
                                   "Could not choose the best candidate function between: " + list,
                                   {},
                                   "Try renaming the parameters or the function itself in the "
                                   "database so function overloading can be resolved"});
    }
    plan.function = found[0];
    // The body is passed whole only when the chosen overload was not picked by names. Example: f(x
    // json) with no defaults and body {} gives required = 1 and "" is not given, so fits is false
    // and whole_body is true. With one default, {} fits, so whole_body is false.
    plan.whole_body = takes_whole_body(*found[0]) && !fits(*found[0], given);
    plan.body_columns = std::move(given);
    // The catalog must be set before plan_result_query, which dereferences plan.catalog.
    plan.catalog = &catalog;
    if (auto r = plan_result_query(plan); !r) return unexpected(r.error());
    return plan;
}

}  // namespace orvanta::rest
