// API key and bearer token verification.
#include "app/principal.hpp"

namespace orvanta::app {
namespace json = boost::json;

Expected<db::Principal, CallerError> identify(const http::Request& req, const std::string& secret,
                                              std::int64_t now) {
    std::string apikey = req.header("apikey");
    // The error's third field marks that no key was sent at all, while expired stays false because
    // nothing was checked yet.
    if (apikey.empty()) return unexpected(CallerError{"No API key found in request", false, true});
    auto key = auth::verify_jwt(apikey, secret, now);
    if (!key)
        return unexpected(
            CallerError{"Invalid API key", key.error() == auth::JwtError::expired, true});
    // The key itself must be a valid token whose role is anon or service_role, so a signed-in
    // user's token sent as apikey is refused.
    auto key_role = key->if_contains("role");
    if (!key_role || !key_role->is_string() ||
        (key_role->as_string() != "anon" && key_role->as_string() != "service_role"))
        return unexpected(CallerError{"Invalid API key", false, true});

    // Without a bearer token the key's own claims, and so its role, decide the principal.
    json::object claims = *key;
    std::string auth_header = req.header("authorization");
    if (!auth_header.empty()) {
        // Needs "Bearer " in any letter case followed by at least one more character, eight in
        // all; anything shorter or differently prefixed is malformed.
        if (auth_header.size() < 8 || http::lower(auth_header.substr(0, 7)) != "bearer ")
            return unexpected(CallerError{std::string(auth::describe(auth::JwtError::malformed))});
        auto token = auth::verify_jwt(auth_header.substr(7), secret, now);
        // An expired bearer token is flagged through the second field, so the caller can tell it
        // apart from a bad one.
        if (!token)
            return unexpected(CallerError{std::string(auth::describe(token.error())),
                                          token.error() == auth::JwtError::expired});
        // A valid bearer token replaces the key's claims entirely rather than merging with them.
        claims = *token;
    }
    db::Principal p;
    auto role = claims.if_contains("role");
    if (!role || !role->is_string()) return unexpected(CallerError{"invalid JWT: no role claim"});
    p.role = std::string(role->as_string());
    if (p.role != "anon" && p.role != "authenticated" && p.role != "service_role")
        return unexpected(CallerError{"invalid JWT: unknown role"});
    if (auto sub = claims.if_contains("sub"); sub && sub->is_string())
        p.user_id = std::string(sub->as_string());
    // An authenticated principal must name its user through a string sub claim.
    if (p.role == "authenticated" && p.user_id.empty())
        return unexpected(CallerError{"invalid JWT: no sub claim"});
    if (auto email = claims.if_contains("email"); email && email->is_string())
        p.email = std::string(email->as_string());
    // All claims are kept as JSON text alongside the fields picked out above.
    p.claims_json = json::serialize(claims);
    return p;
}

}  // namespace orvanta::app
