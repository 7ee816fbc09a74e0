// Last step of a REST request: shapes the statement's result (total, row count, JSON body)
// into the HTTP answer the client expects: status by action, Content-Range, content type.
#pragma once

#include <optional>
#include <string>

#include "http/message.hpp"
#include "rest/plan/plan.hpp"

namespace orvanta::rest {

struct StatementResult {
    std::optional<long> total;  // with Prefer: count=exact
    long rows = 0;
    std::optional<std::string> body;
    bool all_inserted = true;  // an upsert that changed no existing row
};

http::Response make_response(const Plan& plan, const StatementResult& result);
/// The answer to a plan media type: the EXPLAIN output of the request's statement.
http::Response make_plan_response(const Plan& plan, const db::PgResult& explained);

}  // namespace orvanta::rest
