// Wiring of the four REST steps and of their errors.
#include "rest/handler.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>
#include <variant>

#include "rest/errors.hpp"
#include "rest/plan/plan.hpp"
#include "rest/request/api_request.hpp"
#include "rest/response/response.hpp"
#include "rest/sql/statement.hpp"

namespace orvanta::rest {

namespace {

/// True when the answer must be exactly one row (a single object asked for rows).
bool expects_one_row(const Plan& p) {
    return p.singular && (p.action != Action::rpc || p.function->returns_set);
}

/// A write that must touch exactly one row is undone otherwise, so its end waits for the
/// result; every other request knows its end before it runs and goes in one round trip. A read
/// of a table writes nothing, so its end never matters.
/// `Prefer: handling=strict, max-affected=N` on a write that changed more rows than N.
bool exceeds_max_affected(const Plan& p, long rows) {
    bool write = p.action == Action::update || p.action == Action::remove;
    return write && p.prefer.max_affected && rows > *p.prefer.max_affected;
}

bool end_depends_on_result(const Plan& p) {
    bool plain_read = p.action == Action::read && !p.relation->is_view;
    bool limited = p.prefer.max_affected && p.action != Action::read;
    return ((expects_one_row(p) && !plain_read) || limited) && !p.prefer.tx_rollback;
}

StatementResult read_result(const db::PgResult& r) {
    StatementResult out;
    if (r.rows() > 0) {
        if (!r.is_null(0, 0)) out.total = std::stol(std::string(r.get(0, 0)));
        out.rows = std::stol(std::string(r.get(0, 1)));
        out.body = r.opt(0, 2);
        if (r.columns() > 3) out.all_inserted = r.get(0, 3) == "t";
    }
    return out;
}

/// Runs one request against one schema's catalogue.
http::Response handle_in_schema(const http::Request& req, std::string_view subpath,
                                const db::Principal& who, RestContext& ctx,
                                const db::Catalog& catalog) {
    if (subpath.empty()) {
        // The root lists what is exposed; the client never calls it, people and tools do.
        boost::json::array names;
        for (const auto& [name, rel] : catalog.relations) names.emplace_back(name);
        return http::Response::json(
            200, boost::json::serialize(boost::json::object{{"schema", catalog.schema},
                                                            {"relations", std::move(names)}}));
    }
    auto api = parse_api_request(req, subpath);
    if (!api) return to_response(api.error());
    auto plan = make_plan(std::move(*api), catalog);
    if (!plan) return to_response(plan.error());
    Statement stmt = build_statement(*plan);
    const Plan& p = *plan;
    if (p.media == MediaType::plan_json || p.media == MediaType::plan_text) {
        // The plan only: EXPLAIN without ANALYZE runs nothing, and nothing is kept.
        std::string text = std::string("EXPLAIN (FORMAT ") +
                           (p.media == MediaType::plan_json ? "JSON" : "TEXT") + ") " + stmt.text;
        auto explained = db::run_in_request_tx(ctx.pool, who, ctx.encryption_key,
                                               db::Step{text, &stmt.params}, db::TxEnd::rollback);
        if (!explained) return to_response(from_pg(explained.error(), who.role == "anon"));
        return make_plan_response(p, *explained);
    }

    auto wrong_count = [&](const StatementResult& r) {
        return (expects_one_row(p) && r.rows != 1) || exceeds_max_affected(p, r.rows);
    };
    std::variant<db::TxEnd, db::TxDecision> end =
        p.prefer.tx_rollback ? db::TxEnd::rollback : db::TxEnd::commit;
    if (end_depends_on_result(p))
        end = [&](const db::PgResult& r) {
            return wrong_count(read_result(r)) ? db::TxEnd::rollback : db::TxEnd::commit;
        };
    auto outcome = db::run_in_request_tx(ctx.pool, who, ctx.encryption_key,
                                         db::Step{stmt.text, &stmt.params}, end);
    if (!outcome) {
        ApiError e = from_pg(outcome.error(), who.role == "anon");
        if (e.status >= 500)
            spdlog::error("rest {} {}: {} {}", req.method, req.path, outcome.error().sqlstate,
                          outcome.error().message);
        return to_response(e);
    }
    StatementResult result = read_result(*outcome);
    if (exceeds_max_affected(p, result.rows))
        return to_response(ApiError{400,
                                    "PGRST124",
                                    "Query result exceeds max-affected preference constraint",
                                    "The query affects " + std::to_string(result.rows) + " rows",
                                    {}});
    if (wrong_count(result)) return to_response(not_acceptable_single(result.rows));
    return make_response(p, result);
}

}  // namespace

http::Response handle_rest(const http::Request& req, std::string_view subpath,
                           const db::Principal& who, RestContext& ctx) {
    // One snapshot for the whole request: a reload meanwhile is seen by the next one.
    auto cache = ctx.catalogs.snapshot();
    auto catalog = schema_catalog(*cache, requested_profile(req));
    if (!catalog) return to_response(catalog.error());
    http::Response res = handle_in_schema(req, subpath, who, ctx, **catalog);
    res.set_header("Content-Profile", (*catalog)->schema);
    return res;
}

}  // namespace orvanta::rest
