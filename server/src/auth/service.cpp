// The auth service's dispatch and what its endpoints share: user objects, redirects, the
// password gate and the signed-in caller's session.
#include "auth/service.hpp"

#include "auth/password.hpp"
#include "auth/request_util.hpp"
#include "auth/statements.hpp"

namespace orvanta::auth {

namespace {
std::vector<std::string> redirect_allow_list(const config::Options& o) {
    // The site URL is always appended, so it stays allowed whatever the configured list holds.
    std::vector<std::string> allowed = o.redirect_allow;
    allowed.push_back(o.site_url);
    return allowed;
}
}  // namespace

// The limiter keeps a reference to options.auth_limits, so the options must outlive the service.
AuthService::AuthService(db::Pool& pool, const config::Options& options,
                         const config::Secrets& secrets, Mailer& mailer)
    : m_pool(pool),
      m_options(options),
      m_secrets(secrets),
      m_mailer(mailer),
      m_redirects(redirect_allow_list(options), options.public_url),
      m_limiter(options.auth_limits),
      m_gate(options.auth_limits.hash_slots) {}

std::string session_of(const db::Principal& who) {
    boost::system::error_code ec;
    auto claims = boost::json::parse(who.claims_json, ec);
    // A parse failure, claims that are not an object, or a missing or non-string session_id all
    // give an empty string.
    if (ec || !claims.is_object()) return {};
    auto sid = claims.as_object().if_contains("session_id");
    return sid && sid->is_string() ? std::string(sid->as_string()) : std::string();
}

std::optional<std::string> AuthService::user_json(db::Connection& conn,
                                                  const std::string& user_id) {
    auto r = run(conn, sql::user_json, {user_id});
    // Both a failed query and an empty result yield nullopt.
    if (!r || r->rows() == 0) return std::nullopt;
    return std::string(r->get(0, 0));
}

std::optional<std::string> AuthService::redirect_for(const std::string& requested) const {
    // With no requested address, the site URL is used directly and the allow-list is not
    // consulted.
    if (requested.empty()) return m_options.site_url;
    return m_redirects.check(requested);
}

std::optional<std::string> AuthService::gated_hash(const std::string& password) {
    // The pass lives until return, so the slot is held through the hash and released by its
    // destructor after it.
    auto pass = m_gate.enter();
    // nullopt here means the gate turned the caller away, not that hashing failed.
    if (!pass.admitted()) return std::nullopt;
    return hash_password(password);
}

std::optional<bool> AuthService::gated_verify(std::string_view hash, const std::string& password) {
    auto pass = m_gate.enter();
    if (!pass.admitted()) return std::nullopt;
    // With no hash to check, one verification is still spent inside the gate before answering
    // false.
    if (hash.empty()) {
        verify_dummy_password(password);  // same timing with or without an account
        return false;
    }
    return verify_password(hash, password);
}

std::optional<AuthError> AuthService::require_user(const db::Principal& who) {
    // Only the user id is checked, and an empty one means no signed-in caller.
    if (who.user_id.empty())
        return AuthError{401, "no_authorization", "This endpoint requires a valid Bearer token"};
    return std::nullopt;
}

http::Response AuthService::handle(const http::Request& req, std::string_view sub,
                                   const db::Principal& who) {
    const std::string& m = req.method;
    if (sub == "signup" && m == "POST") return signup(req);
    if (sub == "verify" && m == "GET") return verify_get(req);
    if (sub == "token" && m == "POST") return token(req);
    if (sub == "user" && m == "GET") return get_user(who);
    if (sub == "user" && m == "PUT") return update_user(req, who);
    if (sub == "resend" && m == "POST") return resend(req);
    if (sub == "logout" && m == "POST") return logout(req, who);
    if (sub == "settings" && m == "GET") {
        // A fixed settings document: e-mail sign-up on, phone and SAML off, no auto-confirmation.
        auto r = http::Response::json(
            200, R"({"external":{"email":true,"phone":false},)"
                 R"("disable_signup":false,"mailer_autoconfirm":false,)"
                 R"("phone_autoconfirm":false,"sms_provider":"","saml_enabled":false})");
        return versioned(r);
    }
    if (sub == "health" && m == "GET") {
        auto r = http::Response::json(
            200, R"({"name":"orvanta-auth","description":"Orvanta authentication"})");
        return versioned(r);
    }
    // The "admin/" prefix is stripped before dispatch: "admin/users" reaches admin as "users".
    if (sub.rfind("admin/", 0) == 0) return admin(req, sub.substr(6), who);
    // Any other path or method gets 404, including a known path with the wrong method, such as GET
    // on signup.
    return error_response({404, "not_found", "Not found"});
}

}  // namespace orvanta::auth
