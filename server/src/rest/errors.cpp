// PostgREST-style errors and the mapping of PostgreSQL SQLSTATEs to HTTP statuses.
#include "rest/errors.hpp"

#include <boost/json.hpp>

namespace orvanta::rest {
namespace json = boost::json;

// The optional details stay empty unless given, and to_response sends empty details as null.
ApiError parse_error(std::string message, std::string details) {
    return {400, "PGRST100", std::move(message), std::move(details), {}};
}

ApiError body_error(std::string message) { return {400, "PGRST102", std::move(message), {}, {}}; }

// The row count goes into details, so rows = 3 gives "The result contains 3 rows", and 0 rows is
// reported the same way.
ApiError not_acceptable_single(long rows) {
    return {406,
            "PGRST116",
            "Cannot coerce the result to a single JSON object",
            "The result contains " + std::to_string(rows) + " rows",
            {}};
}

ApiError unknown_relation(const std::string& schema, const std::string& name) {
    return {404,
            "PGRST205",
            "Could not find the table '" + schema + "." + name + "' in the schema cache",
            {},
            {}};
}

// The code is PostgreSQL's own SQLSTATE for an undefined column rather than a PGRST one, and the
// message puts the relation before the column.
ApiError unknown_column(const std::string& column, const std::string& relation) {
    return {400, "42703", "column " + relation + "." + column + " does not exist", {}, {}};
}

ApiError unknown_body_column(const std::string& column, const std::string& relation) {
    return {400,
            "PGRST204",
            "Could not find the '" + column + "' column of '" + relation + "' in the schema cache",
            {},
            {}};
}

ApiError unknown_function(const std::string& schema, const std::string& name) {
    return {404,
            "PGRST202",
            "Could not find the function " + schema + "." + name + " in the schema cache",
            {},
            {}};
}

ApiError unexposed_schema(const std::vector<std::string>& exposed) {
    std::string list;
    // The ", " separator goes only between names, so {"public", "api"} gives "public, api", and an
    // empty list leaves the message ending at the colon.
    for (const auto& s : exposed) list += (list.empty() ? "" : ", ") + s;
    return {406, "PGRST106", "The schema must be one of the following: " + list, {}, {}};
}

ApiError from_pg(const db::PgError& e, bool anonymous) {
    // The database's code, message, detail and hint are kept, starting at status 400; the chain
    // below only picks the status.
    ApiError out{400, e.sqlstate, e.message, e.detail, e.hint};
    const std::string& s = e.sqlstate;
    auto cls = s.substr(0, 2);
    // Exact codes are tested before whole classes. So unique, foreign-key and exclusion violations
    // get 409 although class 23 would give 400, and an undefined table or function gets 404 ahead
    // of class 42.
    if (s == "23505" || s == "23503" || s == "23P01")
        out.status = 409;
    else if (s == "42501")
        out.status = anonymous ? 401 : 403;
    else if (s == "42P01" || s == "42883")
        out.status = 404;
    else if (s == "25006")
        out.status = 405;
    else if (s == "53400" || s == "40001")
        out.status = s == "40001" ? 409 : 500;
    else if (cls == "08" || cls == "53" || cls == "57" || cls == "58" || cls == "XX")
        out.status = 503;
    else if (cls == "22" || cls == "23" || cls == "42" || s == "P0001" || cls == "2B" ||
             cls == "2F" || cls == "21")
        out.status = 400;
    else
        out.status = 500;
    // Any status of 500 or more keeps its SQLSTATE as the code but hides the database's text
    // behind one fixed message. For example, class 08 maps to 503.
    if (out.status >= 500) {
        // Internal failures are logged by the caller; the client gets no internals.
        out.message = "The service could not complete the request";
        out.details.clear();
        out.hint.clear();
    }
    return out;
}

http::Response to_response(const ApiError& e) {
    // details_json marks details that already hold JSON text, such as the ambiguity list from
    // relationship lookup. Those details are nested as parsed JSON rather than sent as a string.
    json::object body{{"code", e.code},
                      {"message", e.message},
                      {"details", e.details.empty() ? json::value(nullptr)
                                  : e.details_json  ? json::parse(e.details)
                                                    : json::value(e.details)},
                      {"hint", e.hint.empty() ? json::value(nullptr) : json::value(e.hint)}};
    return http::Response::json(e.status, json::serialize(body));
}

}  // namespace orvanta::rest
