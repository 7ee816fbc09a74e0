// SQL for procedure calls.
#include "rest/sql/rpc_statement.hpp"

#include "rest/sql/conditions.hpp"
#include "rest/sql/projection.hpp"

namespace orvanta::rest {
namespace {

/// The call with its arguments, after the FROM that binds them: `json_to_record(...) AS _a(...),
/// LATERAL "schema"."f"(...)`.
std::string call_sql(const Plan& p, Builder& b) {
    const auto& fn = *p.function;
    std::string fn_name = qualified(fn);
    if (p.whole_body) return fn_name + "(" + b.bind(p.body_json) + "::" + fn.args[0].type + ")";
    bool from_body = !p.body_json.empty();
    std::string args, record;
    std::vector<const db::FunctionArg*> typed;  // in the order the client gave them
    for (const auto& name : p.body_columns)
        for (const auto& a : fn.args)
            if (a.name == name) typed.push_back(&a);
    std::string body = from_body && !typed.empty() ? b.bind(p.body_json) : "";
    for (const auto* a : typed) {
        if (!args.empty()) args += ", ";
        if (a->name.empty()) {
            // The one unnamed parameter is passed by position, read from the body's "" key.
            args += from_body ? "(" + body + "::json " +
                                    (a->type == "json" || a->type == "jsonb" ? "->" : "->>") +
                                    " '')::" + a->type
                              : b.bind(p.query.rpc_args.front().second) + "::" + a->type;
        } else if (from_body) {
            args += quote_ident(a->name) + " := _a." + quote_ident(a->name);
            record += (record.empty() ? "" : ", ") + quote_ident(a->name) + " " + a->type;
        } else {
            std::string value;
            for (const auto& [k, v] : p.query.rpc_args)
                if (k == a->name) value = v;
            args += quote_ident(a->name) + " := " + b.bind(value) + "::" + a->type;
        }
    }
    // Arguments arrive as one JSON object; json_to_record converts each to its declared type
    // (arrays, json, uuid ...) the same way a row of a table would be.
    std::string from =
        record.empty() ? "" : "json_to_record(" + body + "::json) AS _a(" + record + "), LATERAL ";
    return from + fn_name + "(" + args + ")";
}

}  // namespace

Statement rpc_statement(const Plan& p) {
    Builder b;
    const auto& fn = *p.function;
    std::string call = call_sql(p, b);
    std::string text;
    if (fn.returns_composite && !fn.result.columns.empty()) {
        // Rows: the select list, filters, order and paging apply as on a table.
        const std::string qual = "\"pgrst_call\"";
        std::string from = call + " AS " + qual;
        Projection proj = project(p.query.select, qual, b);
        std::string where = where_clause(p.query.where, p.query.select, qual, b);
        std::string total = p.prefer.count_exact ? "(SELECT pg_catalog.count(*) FROM " + from +
                                                       proj.inner_joins + where + ")"
                                                 : "NULL::bigint";
        std::string rows = "SELECT " + proj.columns + " FROM " + from + proj.joins + where +
                           proj.group_by + order_sql(p.query.order, qual, b) +
                           paging_sql(p.query.limit, p.query.offset);
        bool one = p.singular || !fn.returns_set;
        std::string agg = one ? "(json_agg(_t) -> 0)" : "coalesce(json_agg(_t), '[]')";
        if (p.head) agg = "NULL";
        text =
            "SELECT " + total + ", pg_catalog.count(_t), " + agg + "::text FROM (" + rows + ") _t";
    } else {
        bool composite = fn.returns_composite;
        std::string source = call + (composite ? " _t" : " _t(v)");
        std::string value = composite ? "_t" : "_t.v";
        std::string total = p.prefer.count_exact ? "pg_catalog.count(*)" : "NULL::bigint";
        if (fn.returns_set) {
            std::string agg = p.singular ? "(json_agg(" + value + ") -> 0)"
                                         : "coalesce(json_agg(" + value + "), '[]')";
            text = "SELECT " + total + ", pg_catalog.count(*), " + agg + "::text FROM " + source;
        } else if (fn.returns_void) {
            text = "SELECT NULL::bigint, 1, NULL::text FROM " + source;
        } else {
            text = "SELECT NULL::bigint, 1, to_json(" + value + ")::text FROM " + source;
        }
    }
    return {std::move(text), b.take()};
}

}  // namespace orvanta::rest
