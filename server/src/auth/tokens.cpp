// Sessions and the token grants (password, refresh_token with rotation, pkce), the signed-in
// user's own endpoints (user, password and metadata change, logout).
#include <spdlog/spdlog.h>

#include <chrono>

#include "auth/jwt.hpp"
#include "auth/password.hpp"
#include "auth/request_util.hpp"
#include "auth/service.hpp"
#include "auth/statements.hpp"
#include "db/transaction.hpp"

namespace orvanta::auth {
namespace json = boost::json;

namespace {
// Unknown address, missing hash and wrong password all get this one answer, so the reply does not
// tell them apart.
const AuthError k_invalid_credentials{400, "invalid_credentials", "Invalid login credentials"};
// A code exchanged more than 10 minutes after verify_get issued it is refused as
// flow_state_expired.
constexpr int k_auth_code_validity_minutes = 10;

// Unix time in whole seconds, shared by iat, exp and the answered expires_at.
std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// Builds the session answer for a session id and a fresh refresh token.
http::Response session_body(const std::string& access, std::int64_t expires_at, int expires_in,
                            const std::string& refresh, const std::string& user) {
    // The token strings pass through json::serialize for quoting and escaping. user is inserted as
    // it is, so it must already be JSON text.
    std::string body = "{\"access_token\":" + json::serialize(json::value(access)) +
                       ",\"token_type\":\"bearer\",\"expires_in\":" + std::to_string(expires_in) +
                       ",\"expires_at\":" + std::to_string(expires_at) +
                       ",\"refresh_token\":" + json::serialize(json::value(refresh)) +
                       ",\"user\":" + user + "}";
    auto r = http::Response::json(200, body);
    return versioned(r);
}

/// A session id as a bound value: none when the token carries none.
db::Param nullable(const std::string& id) { return id.empty() ? db::Param() : db::Param(id); }

// Sends the user JSON as a 200.
http::Response ok_user(const std::string& user) {
    auto r = http::Response::json(200, user);
    return versioned(r);
}
}  // namespace

// Reads the claims from the current user row, so metadata changes appear at the next refresh.
// Writes the expiry through expires_at: now 1000 with jwt_expiry_seconds 3600 gives exp and
// expires_at of 4600. Answers 404 when the user row is gone.
Expected<std::string, AuthError> AuthService::access_token(db::Connection& conn,
                                                           const std::string& user_id,
                                                           const std::string& session_id,
                                                           std::int64_t& expires_at) {
    auto u = run(conn, sql::token_claims_of_user, {user_id});
    if (!u) return unexpected(u.error());
    if (u->rows() == 0) return unexpected(AuthError{404, "user_not_found", "User not found"});
    std::int64_t now = now_seconds();
    expires_at = now + m_options.jwt_expiry_seconds;
    // amr records "password" for every grant that reaches here, refresh and PKCE included.
    json::object claims{
        {"iss", m_options.public_url + "/auth/v1"},
        {"sub", user_id},
        {"aud", "authenticated"},
        {"exp", expires_at},
        {"iat", now},
        {"email", std::string(u->get(0, 0))},
        {"phone", ""},
        {"app_metadata", json::parse(u->get(0, 1))},
        {"user_metadata", json::parse(u->get(0, 2))},
        {"role", "authenticated"},
        {"aal", "aal1"},
        {"amr", json::array{json::object{{"method", "password"}, {"timestamp", now}}}},
        {"session_id", session_id},
        {"is_anonymous", u->get(0, 3) == "t"}};
    return sign_jwt(claims, m_secrets.jwt_secret);
}

// Must run inside the caller's transaction. It inserts the session and its first refresh token (no
// parent), stamps last_sign_in_at, then signs the access token. Only the refresh token's hash is
// stored; the plain value goes out in the body. Callers commit only on status 200.
http::Response AuthService::issue_session(db::Connection& conn, const std::string& user_id) {
    auto s = run(conn, sql::insert_session, {user_id});
    if (!s) return error_response(s.error());
    std::string session_id(s->get(0, 0));
    std::string refresh = random_token(24);
    if (auto r = run(conn, sql::insert_refresh_token,
                     {sha256_hex(refresh), user_id, session_id, std::nullopt});
        !r)
        return error_response(r.error());
    if (auto r = run(conn, sql::mark_signed_in, {user_id}); !r) return error_response(r.error());
    std::int64_t expires_at = 0;
    auto token = access_token(conn, user_id, session_id, expires_at);
    if (!token) return error_response(token.error());
    return session_body(*token, expires_at, m_options.jwt_expiry_seconds, refresh,
                        user_json(conn, user_id).value_or("{}"));
}

// read_grant gives a variant by grant type. Anything that is neither a password nor a refresh
// grant is the PKCE one.
http::Response AuthService::token(const http::Request& req) {
    auto grant = read_grant(req);
    if (!grant) return error_response(grant.error());
    if (auto* g = std::get_if<PasswordGrant>(&*grant)) return password_grant(req, *g);
    if (auto* g = std::get_if<RefreshGrant>(&*grant)) return refresh_grant(*g);
    return pkce_grant(std::get<PkceGrant>(*grant));
}

// The password is checked before the confirmation state, so only someone who knows it learns that
// the address is unconfirmed.
http::Response AuthService::password_grant(const http::Request& req, const PasswordGrant& grant) {
    const std::string &email = grant.email, &password = grant.password;
    // Cap the password size before the slow verify is reached.
    if (email.empty() || password.empty() || password.size() > 1024)
        return error_response(k_invalid_credentials);
    auto lease = m_pool.acquire();
    if (!lease) return error_response(db_unavailable(lease.error()));
    db::Connection& conn = **lease;
    // The "sign-in" bucket is keyed by the typed address, whether or not an account exists.
    if (auto e = m_limiter.per_client(conn, "token", req.peer)) return error_response(*e);
    if (auto e = m_limiter.per_address(conn, "sign-in", email)) return error_response(*e);
    auto u = run(conn, sql::credential_by_email, {email});
    if (!u) return error_response(u.error());
    // An account whose hash column is NULL is handled like an unknown address.
    bool known = u->rows() > 0 && !u->is_null(0, 1);
    // Unknown addresses also go through the gate, with an empty hash.
    auto matches = gated_verify(known ? u->get(0, 1) : std::string_view(), password);
    if (!matches) return error_response(k_hash_busy);
    if (!*matches) {
        // The journal is written only for an existing account, outside any transaction. If writing
        // it fails, a warning is logged and the answer stays the same.
        if (known && !run(conn, sql::journal_failed_sign_in,
                          {std::string(u->get(0, 0)), email, k_invalid_credentials.msg, req.peer}))
            spdlog::warn("a failed sign-in could not be journalled");
        return error_response(k_invalid_credentials);
    }
    // Column 2 is the confirmation boolean.
    if (u->get(0, 2) != "t")
        return error_response({400, "email_not_confirmed", "Email not confirmed"});
    auto tx = db::Transaction::begin(conn);
    if (!tx) return error_response(db_failure("sign-in", tx.error()));
    auto res = issue_session(conn, std::string(u->get(0, 0)));
    // Commits only after issue_session succeeded.
    if (res.status == 200 && !tx->commit())
        return error_response({500, "unexpected_failure", "Database error"});
    return res;
}

// Rotates a refresh token in one transaction. The presented token is locked, revoked and replaced
// by a child in the same session, and a new access token is signed. The old token then only
// triggers reuse handling.
http::Response AuthService::refresh_grant(const RefreshGrant& grant) {
    const std::string& token = grant.refresh_token;
    const AuthError not_found{400, "refresh_token_not_found",
                              "Invalid Refresh Token: Refresh Token Not Found"};
    if (token.empty()) return error_response(not_found);
    auto lease = m_pool.acquire();
    if (!lease) return error_response(db_unavailable(lease.error()));
    db::Connection& conn = **lease;
    auto tx = db::Transaction::begin(conn);
    if (!tx) return error_response(db_failure("refresh", tx.error()));
    auto t = run(conn, sql::lock_refresh_token, {sha256_hex(token)});
    if (!t) return error_response(t.error());
    if (t->rows() == 0) return error_response(not_found);
    std::string id(t->get(0, 0)), user_id(t->get(0, 1)), session_id(t->get(0, 2));
    // Column 3 is revoked.
    if (t->get(0, 3) == "t") {
        // A spent token came back: someone holds a copy. End the whole session (every token
        // descended from the same sign-in) so neither copy works any more.
        spdlog::warn("refresh token reuse detected; revoking session {}", session_id);
        // The commit keeps the session deletion even though the request itself is refused.
        if (!run(conn, sql::end_session_family, {session_id}) || !tx->commit())
            return error_response({500, "unexpected_failure", "Database error"});
        return error_response(
            {400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"});
    }
    // The new token's parent_id is the old token's id.
    std::string next = random_token(24);
    for (auto [statement, params] :
         {std::pair{sql::revoke_refresh_token, std::vector<db::Param>{id}},
          std::pair{sql::insert_refresh_token,
                    std::vector<db::Param>{sha256_hex(next), user_id, session_id, id}},
          std::pair{sql::touch_session, std::vector<db::Param>{session_id}}})
        if (auto r = run(conn, statement, params); !r) return error_response(r.error());
    std::int64_t expires_at = 0;
    auto access = access_token(conn, user_id, session_id, expires_at);
    if (!access) return error_response(access.error());
    // The body is built before commit. If the commit fails, a db_failure answer goes out instead
    // of this body.
    auto res = session_body(*access, expires_at, m_options.jwt_expiry_seconds, next,
                            user_json(conn, user_id).value_or("{}"));
    if (auto c = tx->commit(); !c) return error_response(db_failure("refresh", c.error()));
    return res;
}

// Exchanges the one-time code from verify_get, together with the PKCE verifier, for a session.
http::Response AuthService::pkce_grant(const PkceGrant& grant) {
    const std::string &code = grant.auth_code, &verifier = grant.code_verifier;
    if (code.empty() || verifier.empty())
        return error_response(
            {400, "validation_failed",
             "invalid request: both auth code and code verifier should be non-empty"});
    auto lease = m_pool.acquire();
    if (!lease) return error_response(db_unavailable(lease.error()));
    db::Connection& conn = **lease;
    auto tx = db::Transaction::begin(conn);
    if (!tx) return error_response(db_failure("code exchange", tx.error()));
    // The code is spent by this look-up whatever the outcome, so it cannot be guessed at twice.
    auto f = run(conn, sql::spend_auth_code,
                 {sha256_hex(code), std::to_string(k_auth_code_validity_minutes)});
    if (!f) return error_response(f.error());
    std::optional<AuthError> refused;
    // A row whose user_id is NULL counts as not found.
    if (f->rows() == 0 || f->is_null(0, 0))
        refused = {404, "flow_state_not_found", "invalid flow state, no valid flow state found"};
    else if (f->get(0, 3) != "t")
        refused = {400, "flow_state_expired", "invalid flow state, flow state has expired"};
    else {
        // The method is compared case-insensitively. "plain" compares the verifier itself; any
        // other method is compared as the base64url of the verifier's SHA-256.
        std::string challenge(f->get(0, 1)), method = http::lower(f->get(0, 2));
        std::string computed = method == "plain" ? verifier : sha256_base64url(verifier);
        if (computed != challenge)
            refused = {400, "bad_code_verifier",
                       "code challenge does not match previously saved code verifier"};
    }
    // Refusals commit too, so the deleted flow state stays deleted and the code cannot be retried
    // with another verifier.
    if (refused) {
        (void)tx->commit();
        return error_response(*refused);
    }
    auto res = issue_session(conn, std::string(f->get(0, 0)));
    if (res.status == 200 && !tx->commit())
        return error_response({500, "unexpected_failure", "Database error"});
    return res;
}

// Past the token check, the session in its session_id claim must still exist for this user. If
// logout or a password change ended it, the answer is 403 even though the JWT has not expired.
http::Response AuthService::get_user(const db::Principal& who) {
    if (auto e = require_user(who)) return error_response(*e);
    auto lease = m_pool.acquire();
    if (!lease) return error_response(db_unavailable(lease.error()));
    // The third parameter only feeds the recent-sign-in column, which is not read here.
    auto s = run(**lease, sql::session_of_user,
                 {nullable(session_of(who)), who.user_id,
                  std::to_string(m_options.auth_limits.recent_sign_in_seconds)});
    if (!s || s->rows() == 0)
        return error_response(
            {403, "session_not_found", "Session from session_id claim in JWT does not exist"});
    auto user = user_json(**lease, who.user_id);
    if (!user)
        return error_response({403, "user_not_found", "User from sub claim in JWT does not exist"});
    return ok_user(*user);
}

http::Response AuthService::update_user(const http::Request& req, const db::Principal& who) {
    if (auto e = require_user(who)) return error_response(*e);
    auto in = read_user_update(req);
    if (!in) return error_response(in.error());
    // An e-mail equal to the token's address, lowercased, is accepted and ignored; any other value
    // is refused.
    if (!in->email.empty() && in->email != http::lower(who.email))
        return error_response({422, "email_change_not_available",
                               "Changing the e-mail address is not available on this service"});
    const std::string session = session_of(who);
    auto lease = m_pool.acquire();
    if (!lease) return error_response(db_unavailable(lease.error()));
    db::Connection& conn = **lease;
    auto tx = db::Transaction::begin(conn);
    if (!tx) return error_response(db_failure("user update", tx.error()));
    // The session must still exist. A sent current password must verify; without one, the session
    // must have been created within recent_sign_in_seconds.
    if (in->password) {
        const std::string& password = *in->password;
        auto s = run(conn, sql::session_of_user,
                     {nullable(session), who.user_id,
                      std::to_string(m_options.auth_limits.recent_sign_in_seconds)});
        if (!s) return error_response(s.error());
        if (s->rows() == 0)
            return error_response(
                {403, "session_not_found", "Session from session_id claim in JWT does not exist"});
        auto cur = run(conn, sql::lock_credential, {who.user_id});
        if (!cur) return error_response(cur.error());
        if (cur->rows() == 0) return error_response({404, "user_not_found", "User not found"});
        // A NULL hash reads as "". The same-password refusal below then never applies.
        std::string hash = cur->opt(0, 0).value_or("");
        const std::string& current = in->current_password;
        if (!current.empty()) {
            auto ok = gated_verify(hash, current);
            if (!ok) return error_response(k_hash_busy);
            if (!*ok)
                return error_response(
                    {400, "invalid_credentials", "Current password is incorrect"});
        } else if (s->get(0, 0) != "t") {
            // A borrowed or stolen session alone cannot lock the account's owner out.
            return error_response({401, "reauthentication_needed",
                                   "Sign in again (or send the current password) to change it"});
        }
        // A match counts only when a stored hash exists.
        auto same = gated_verify(hash, password);
        if (!same) return error_response(k_hash_busy);
        if (!hash.empty() && *same)
            return error_response(
                {422, "same_password", "New password should be different from the old password."});
        auto next = gated_hash(password);
        if (!next) return error_response(k_hash_busy);
        // Whoever else holds a session of this account signs in again with the new password.
        for (auto [statement, params] :
             {std::pair{sql::set_password, std::vector<db::Param>{who.user_id, *next}},
              std::pair{sql::end_other_sessions,
                        std::vector<db::Param>{nullable(session), who.user_id}}})
            if (auto r = run(conn, statement, params); !r) return error_response(r.error());
    }
    // Runs with or without a password change, in the same transaction, merging top-level keys.
    if (in->data)
        if (auto r = run(conn, sql::merge_user_metadata, {who.user_id, json::serialize(*in->data)});
            !r)
            return error_response(r.error());
    // Read before commit, so the answer shows the changes just made.
    auto user = user_json(conn, who.user_id);
    if (!user) return error_response({404, "user_not_found", "User not found"});
    if (auto c = tx->commit(); !c) return error_response(db_failure("user update", c.error()));
    return ok_user(*user);
}

// scope "local" ends the caller's session and "others" ends every other one. Any other value, an
// absent one or an unparsable query ends all of the user's sessions. Answers 204 with no body.
http::Response AuthService::logout(const http::Request& req, const db::Principal& who) {
    if (auto e = require_user(who)) return error_response(*e);
    auto pairs = http::parse_query(req.query);
    std::string scope = pairs ? query_value(*pairs, "scope") : "";
    std::string session = session_of(who);
    auto lease = m_pool.acquire();
    if (!lease) return error_response(db_unavailable(lease.error()));
    auto done = scope == "local" ? run(**lease, sql::end_session, {nullable(session), who.user_id})
                : scope == "others"
                    ? run(**lease, sql::end_other_sessions, {nullable(session), who.user_id})
                    : run(**lease, sql::end_all_sessions, {who.user_id});
    if (!done) return error_response(done.error());
    http::Response r;
    r.status = 204;
    return versioned(r);
}

}  // namespace orvanta::auth
