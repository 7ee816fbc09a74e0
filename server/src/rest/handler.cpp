// Wiring of the four REST steps and of their errors.
#include "rest/handler.hpp"

#include <spdlog/spdlog.h>

#include "rest/errors.hpp"
#include "rest/plan/plan.hpp"
#include "rest/request/api_request.hpp"
#include "rest/response/response.hpp"
#include "rest/sql/statement.hpp"

namespace orvanta::rest {

namespace {
/// Carries a rejection decided inside the transaction (e.g. a single row that is not one).
struct Outcome {
    StatementResult result;
    std::optional<ApiError> error;
};
}  // namespace

http::Response handle_rest(const http::Request& req, std::string_view subpath,
                           const db::Principal& who, RestContext& ctx) {
    if (subpath.empty()) {
        // The root lists what is exposed; the client never calls it, people and tools do.
        std::string names;
        for (const auto& [name, rel] : ctx.catalog.relations)
            names += (names.empty() ? "\"" : ",\"") + name + "\"";
        return http::Response::json(200, "{\"schema\":\"public\",\"relations\":[" + names + "]}");
    }
    auto api = parse_api_request(req, subpath);
    if (!api) return to_response(api.error());
    auto plan = make_plan(std::move(*api), ctx.catalog);
    if (!plan) return to_response(plan.error());
    Statement stmt = build_statement(*plan);
    const Plan& p = *plan;

    auto outcome = db::in_request_tx<Outcome>(
        ctx.pool, who, ctx.encryption_key,
        [&](db::Connection& conn) -> Expected<std::pair<Outcome, db::TxEnd>, db::PgError> {
            auto r = conn.exec(stmt.text, stmt.params);
            if (!r) return unexpected(r.error());
            Outcome o;
            if (r->rows() > 0) {
                if (!r->is_null(0, 0)) o.result.total = std::stol(std::string(r->get(0, 0)));
                o.result.rows = std::stol(std::string(r->get(0, 1)));
                o.result.body = r->opt(0, 2);
            }
            bool single_rows = p.action != Action::rpc || p.function->returns_set;
            if (p.singular && single_rows && o.result.rows != 1) {
                // A write that would touch other than exactly one row is undone.
                o.error = not_acceptable_single(o.result.rows);
                return std::make_pair(std::move(o), db::TxEnd::rollback);
            }
            return std::make_pair(std::move(o),
                                  p.prefer.tx_rollback ? db::TxEnd::rollback : db::TxEnd::commit);
        });
    if (!outcome) {
        ApiError e = from_pg(outcome.error(), who.role == "anon");
        if (e.status >= 500)
            spdlog::error("rest {} {}: {} {}", req.method, req.path, outcome.error().sqlstate,
                          outcome.error().message);
        return to_response(e);
    }
    if (outcome->error) return to_response(*outcome->error);
    return make_response(p, outcome->result);
}

}  // namespace orvanta::rest
