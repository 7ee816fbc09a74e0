// Auth error bodies and the one place database errors are logged.
#include "auth/errors.hpp"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>

namespace orvanta::auth {

// Returns the same response it was given, so the call can wrap a return statement.
http::Response& versioned(http::Response& r) {
    r.set_header("X-Supabase-Api-Version", "2024-01-01");
    return r;
}

http::Response error_response(const AuthError& e) {
    // code and error_code carry the same value.
    boost::json::object body{{"code", e.code}, {"error_code", e.code}, {"msg", e.msg}};
    auto r = http::Response::json(e.status, boost::json::serialize(body));
    if (e.retry_after > 0) r.set_header("Retry-After", std::to_string(e.retry_after));
    return versioned(r);
}

AuthError db_failure(std::string_view what, const db::PgError& e) {
    // The only place the SQL state and message are written; the client gets the generic 500 below.
    spdlog::error("auth: {}: [{}] {}", what, e.sqlstate, e.message);
    return {500, "unexpected_failure", "Database error"};
}

Expected<db::PgResult, AuthError> run(db::Connection& conn, std::string_view statement,
                                      const std::vector<db::Param>& params) {
    auto r = conn.exec(statement, params);
    // The first 60 characters of the statement label the log line.
    if (!r) return unexpected(db_failure(statement.substr(0, 60), r.error()));
    return std::move(*r);
}

AuthError db_unavailable(const db::PgError& e) {
    spdlog::error("auth: no database connection: {}", e.message);
    // 503 here, so a missing connection is told apart from a failed statement's 500.
    return {503, "unexpected_failure", "Database unavailable"};
}

}  // namespace orvanta::auth
