// API key and bearer token verification.
#include "auth/caller.hpp"

#include <optional>
#include <unordered_map>

#include "auth/jwt.hpp"
#include "http/message.hpp"

namespace orvanta::auth {
namespace json = boost::json;

namespace {

// Needs "Bearer " in any letter case plus at least one more character, eight in all; the rest is
// verified as a JWT, and an expired one is flagged through the second field.
Expected<json::object, CallerError> bearer_claims(std::string_view header,
                                                  const std::string& secret, std::int64_t now) {
    if (header.size() < 8 || http::lower(std::string(header.substr(0, 7))) != "bearer ")
        return unexpected(CallerError{std::string(describe(JwtError::malformed))});
    auto token = verify_jwt(header.substr(7), secret, now);
    if (!token)
        return unexpected(
            CallerError{std::string(describe(token.error())), token.error() == JwtError::expired});
    return std::move(*token);
}

// Role must be anon, authenticated or service_role; sub becomes the user id and is required for
// authenticated; email is optional. The full claims are kept serialized.
Expected<db::Principal, CallerError> principal_of(const json::object& claims) {
    db::Principal p;
    auto role = claims.if_contains("role");
    if (!role || !role->is_string()) return unexpected(CallerError{"invalid JWT: no role claim"});
    p.role = std::string(role->as_string());
    if (p.role != "anon" && p.role != "authenticated" && p.role != "service_role")
        return unexpected(CallerError{"invalid JWT: unknown role"});
    if (auto sub = claims.if_contains("sub"); sub && sub->is_string())
        p.user_id = std::string(sub->as_string());
    if (p.role == "authenticated" && p.user_id.empty())
        return unexpected(CallerError{"invalid JWT: no sub claim"});
    if (auto email = claims.if_contains("email"); email && email->is_string())
        p.email = std::string(email->as_string());
    p.claims_json = json::serialize(claims);
    return p;
}

// The apikey must be a valid token whose role is anon or service_role, so a user token sent there
// is refused; its errors set missing_key, which adds the key hint to REST answers.
Expected<db::Principal, CallerError> verify(std::string_view apikey, std::string_view auth_header,
                                            const std::string& secret, std::int64_t now,
                                            std::optional<double>& expires) {
    if (apikey.empty()) return unexpected(CallerError{"No API key found in request", false, true});
    auto key = verify_jwt(apikey, secret, now);
    if (!key)
        return unexpected(CallerError{"Invalid API key", key.error() == JwtError::expired, true});
    auto key_role = key->if_contains("role");
    if (!key_role || !key_role->is_string() ||
        (key_role->as_string() != "anon" && key_role->as_string() != "service_role"))
        return unexpected(CallerError{"Invalid API key", false, true});

    // The caller stays valid until the earlier of the two tokens expires.
    auto note_expiry = [&](const json::object& c) {
        // Keeps the smaller exp seen: key exp 2000 and then token exp 1500 leave 1500. If neither
        // token has exp, expires stays empty.
        if (auto exp = c.if_contains("exp"); exp && exp->is_number())
            expires =
                std::min(expires.value_or(exp->to_number<double>()), exp->to_number<double>());
    };
    note_expiry(*key);
    // Without a bearer token the key's own claims, and so its role, decide the principal; a bearer
    // token replaces them wholly.
    json::object claims = *key;
    if (!auth_header.empty()) {
        auto token = bearer_claims(auth_header, secret, now);
        // A bad bearer token fails the whole check even though the key itself was valid.
        if (!token) return unexpected(token.error());
        note_expiry(*token);
        claims = std::move(*token);
    }
    return principal_of(claims);
}

}  // namespace

Expected<db::Principal, CallerError> verify_caller(std::string_view apikey,
                                                   std::string_view authorization,
                                                   const std::string& secret, std::int64_t now) {
    // Verifying costs base64 decoding, an HMAC and a JSON parse per token, and a session sends
    // the same pair with every request: each thread remembers the callers it has verified,
    // keyed by everything the verification depends on, until their token expires.
    struct Verified {
        db::Principal principal;
        // Empty when neither token carries exp, and such an entry stays until the map is cleared.
        std::optional<double> expires;
    };
    // When this bound is reached the whole map is cleared, rather than one entry being evicted.
    constexpr std::size_t k_max_remembered = 1024;
    // One map per thread, so lookups need no lock, and each thread verifies a given pair once.
    thread_local std::unordered_map<std::string, Verified> remembered;

    // The secret is part of the key, so a changed secret misses every earlier entry; the newlines
    // keep the three parts apart.
    std::string key = secret + '\n' + std::string(apikey) + '\n' + std::string(authorization);
    if (auto it = remembered.find(key); it != remembered.end()) {
        // Same cut-off as verify_jwt, where exp at or before now is expired, so a cached entry
        // ends just when its token would be rejected.
        if (!it->second.expires || *it->second.expires > static_cast<double>(now))
            return it->second.principal;
        remembered.erase(it);
    }
    std::optional<double> expires;
    auto who = verify(apikey, authorization, secret, now, expires);
    // Only successes are remembered; a failing pair is verified afresh on every request.
    if (who) {
        if (remembered.size() >= k_max_remembered) remembered.clear();
        remembered.emplace(std::move(key), Verified{*who, expires});
    }
    return who;
}

Expected<db::Principal, CallerError> verify_user(std::string_view authorization,
                                                 const std::string& secret, std::int64_t now) {
    // The fourth field sets not_a_user, for a missing or non-bearer header.
    CallerError not_a_user{"This endpoint requires a signed-in user", false, false, true};
    if (authorization.size() < 8 ||
        http::lower(std::string(authorization.substr(0, 7))) != "bearer ")
        return unexpected(not_a_user);
    // An invalid or expired token answers with the token's own error, where not_a_user stays
    // false.
    auto claims = bearer_claims(authorization, secret, now);
    if (!claims) return unexpected(claims.error());
    auto who = principal_of(*claims);
    if (!who) return who;
    // Only a signed-in user: the anon and service-role keys are not users.
    if (who->role != "authenticated") return unexpected(not_a_user);
    return who;
}

}  // namespace orvanta::auth
