// The one error shape of the /api/ endpoints.
#include "api/errors.hpp"

namespace orvanta::api {

// An absent or bad login answers 401; `error_response` then adds the `WWW-Authenticate: Bearer`
// header for that status.
ApiError unauthenticated(std::string why) { return {401, std::move(why), "Not authenticated", {}}; }

ApiError bad_request(std::string error) { return {400, std::move(error), "Invalid request", {}}; }

// `retry_after_seconds` is carried so `error_response` can send a `Retry-After` header; the French
// text shows the same number of seconds.
ApiError rate_limited(int retry_after_seconds) {
    return {429,
            "Limite de requêtes atteinte. Réessayez dans " + std::to_string(retry_after_seconds) +
                " s.",
            "Rate limit exceeded", retry_after_seconds};
}

ApiError server_error(std::string error) { return {500, std::move(error), "Server error", {}}; }

// Every failure becomes a JSON body `{error, message}` sent with its own status.
http::Response error_response(const ApiError& e) {
    auto r = json_response(e.status, {{"error", e.error}, {"message", e.message}});
    if (e.retry_after_seconds) r.set_header("Retry-After", std::to_string(*e.retry_after_seconds));
    if (e.status == 401) r.set_header("WWW-Authenticate", "Bearer");
    return r;
}

// Success and error answers alike pass through here, so every /api/ JSON answer carries
// `Cache-Control: no-store`.
http::Response json_response(int status, const boost::json::object& body) {
    auto r = http::Response::json(status, boost::json::serialize(body));
    r.set_header("Cache-Control", "no-store");
    return r;
}

}  // namespace orvanta::api
