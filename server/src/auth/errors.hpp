// The auth protocol's error answers: {code, error_code, msg} with the X-Supabase-Api-Version
// header, which the client turns into AuthApiError with `code` and `status`. Database errors
// reach the client through db_failure alone, which logs them; the client sees no SQL detail.
#pragma once

#include <string>

#include "db/connection.hpp"
#include "http/message.hpp"

namespace orvanta::auth {

struct AuthError {
    int status;
    std::string code;  // e.g. "invalid_credentials"
    std::string msg;
    int retry_after = 0;  // seconds, sent as Retry-After when positive
};

http::Response error_response(const AuthError& e);
/// Adds the API version header every auth answer carries.
http::Response& versioned(http::Response& r);

/// Logs a database error met while doing `what` and gives the client's answer for it.
AuthError db_failure(std::string_view what, const db::PgError& e);
/// Runs one statement of statements.hpp; its error goes through db_failure.
[[nodiscard]] Expected<db::PgResult, AuthError> run(db::Connection& conn,
                                                    std::string_view statement,
                                                    const std::vector<db::Param>& params = {});
/// The answer when no database connection could be had.
AuthError db_unavailable(const db::PgError& e);

}  // namespace orvanta::auth
