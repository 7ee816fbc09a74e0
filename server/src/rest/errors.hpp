// The REST protocol's error shape. Each step (request, plan, sql execution) produces an ApiError
// with a PostgREST-style code and HTTP status; the response step turns it into the JSON body
// {code, message, details, hint} the client parses. Codes are stable and never reused.
#pragma once

#include <string>

#include "db/connection.hpp"
#include "http/message.hpp"

namespace orvanta::rest {

struct ApiError {
    int status = 400;
    std::string code;
    std::string message;
    std::string details;        // empty = null
    std::string hint;           // empty = null
    bool details_json = false;  // `details` is JSON text, sent as is
};

ApiError parse_error(std::string message, std::string details = {});                   // PGRST100
ApiError body_error(std::string message);                                              // PGRST102
ApiError not_acceptable_single(long rows);                                             // PGRST116
ApiError unknown_relation(const std::string& schema, const std::string& name);         // PGRST205
ApiError unknown_column(const std::string& column, const std::string& relation);       // 42703
ApiError unknown_body_column(const std::string& column, const std::string& relation);  // PGRST204
ApiError unknown_function(const std::string& schema, const std::string& name);         // PGRST202
/// A profile header naming a schema that is not exposed.
ApiError unexposed_schema(const std::vector<std::string>& exposed);  // PGRST106

/// Maps a PostgreSQL error to the client's shape and status. `anonymous` decides 401 vs 403
/// for permission errors, as the client expects.
ApiError from_pg(const db::PgError& e, bool anonymous);

http::Response to_response(const ApiError& e);

}  // namespace orvanta::rest
