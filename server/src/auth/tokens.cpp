// Sessions and the token grants (password, refresh_token with rotation, pkce), the signed-in
// user's own endpoints (user, logout).
#include <spdlog/spdlog.h>

#include <chrono>

#include "auth/jwt.hpp"
#include "auth/password.hpp"
#include "auth/request_util.hpp"
#include "auth/service.hpp"

namespace orvanta::auth {
namespace json = boost::json;

namespace {
const AuthError k_invalid_credentials{400, "invalid_credentials", "Invalid login credentials"};
const AuthError k_db_error{500, "unexpected_failure", "Database error"};
constexpr int k_auth_code_validity_minutes = 10;

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

struct Tx {
    db::Connection& conn;
    bool done = false;
    explicit Tx(db::Connection& c) : conn(c) { conn.exec_script("BEGIN"); }
    void commit() {
        conn.exec_script("COMMIT");
        done = true;
    }
    ~Tx() {
        if (!done) conn.exec_script("ROLLBACK");
    }
};
}  // namespace

Expected<std::string, AuthError> AuthService::access_token(db::Connection& conn,
                                                           const std::string& user_id,
                                                           const std::string& session_id,
                                                           std::int64_t& expires_at) {
    auto u = conn.exec(
        "SELECT email, raw_app_meta_data::text, raw_user_meta_data::text, is_anonymous "
        "FROM auth.users WHERE id = $1::uuid",
        {user_id});
    if (!u || u->rows() == 0) return unexpected(AuthError{404, "user_not_found", "User not found"});
    std::int64_t now = now_seconds();
    expires_at = now + m_options.jwt_expiry_seconds;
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

/// Builds the session answer for a session id and a fresh refresh token.
static http::Response session_body(const std::string& access, std::int64_t expires_at,
                                   int expires_in, const std::string& refresh,
                                   const std::string& user) {
    std::string body = "{\"access_token\":" + json::serialize(json::value(access)) +
                       ",\"token_type\":\"bearer\",\"expires_in\":" + std::to_string(expires_in) +
                       ",\"expires_at\":" + std::to_string(expires_at) +
                       ",\"refresh_token\":" + json::serialize(json::value(refresh)) +
                       ",\"user\":" + user + "}";
    auto r = http::Response::json(200, body);
    return versioned(r);
}

http::Response AuthService::issue_session(db::Connection& conn, const std::string& user_id) {
    auto s =
        conn.exec("INSERT INTO auth.sessions(user_id) VALUES ($1::uuid) RETURNING id", {user_id});
    if (!s) return error_response(k_db_error);
    std::string session_id(s->get(0, 0));
    std::string refresh = random_token(24);
    if (!conn.exec("INSERT INTO auth.refresh_tokens(token_hash, user_id, session_id) VALUES ($1, "
                   "$2::uuid, $3::uuid)",
                   {sha256_hex(refresh), user_id, session_id}))
        return error_response(k_db_error);
    conn.exec("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1::uuid", {user_id});
    std::int64_t expires_at = 0;
    auto token = access_token(conn, user_id, session_id, expires_at);
    if (!token) return error_response(token.error());
    return session_body(*token, expires_at, m_options.jwt_expiry_seconds, refresh,
                        user_json(conn, user_id).value_or("{}"));
}

http::Response AuthService::token(const http::Request& req) {
    auto pairs = http::parse_query(req.query);
    std::string grant = pairs ? query_value(*pairs, "grant_type") : "";
    auto body = parse_body(req);
    if (!body) return error_response(body.error());
    if (grant == "password") return password_grant(*body);
    if (grant == "refresh_token") return refresh_grant(*body);
    if (grant == "pkce") return pkce_grant(*body);
    return error_response({400, "validation_failed", "unsupported_grant_type"});
}

http::Response AuthService::password_grant(const json::object& body) {
    std::string email = lower_trim(str(body, "email")), password = str(body, "password");
    if (email.empty() || password.empty()) return error_response(k_invalid_credentials);
    auto lease = m_pool.acquire();
    if (!lease) return error_response(k_db_error);
    db::Connection& conn = **lease;
    auto u = conn.exec(
        "SELECT id, encrypted_password, email_confirmed_at IS NOT NULL FROM auth.users "
        "WHERE lower(email) = $1",
        {email});
    if (!u) return error_response(k_db_error);
    if (u->rows() == 0 || u->is_null(0, 1)) {
        verify_dummy_password(password);  // same timing with or without an account
        return error_response(k_invalid_credentials);
    }
    if (password.size() > 1024 || !verify_password(u->get(0, 1), password))
        return error_response(k_invalid_credentials);
    if (u->get(0, 2) != "t")
        return error_response({400, "email_not_confirmed", "Email not confirmed"});
    Tx tx(conn);
    auto res = issue_session(conn, std::string(u->get(0, 0)));
    if (res.status == 200) tx.commit();
    return res;
}

http::Response AuthService::refresh_grant(const json::object& body) {
    std::string token = str(body, "refresh_token");
    const AuthError not_found{400, "refresh_token_not_found",
                              "Invalid Refresh Token: Refresh Token Not Found"};
    if (token.empty()) return error_response(not_found);
    auto lease = m_pool.acquire();
    if (!lease) return error_response(k_db_error);
    db::Connection& conn = **lease;
    Tx tx(conn);
    auto t = conn.exec(
        "SELECT id, user_id, session_id, revoked FROM auth.refresh_tokens "
        "WHERE token_hash = $1 FOR UPDATE",
        {sha256_hex(token)});
    if (!t) return error_response(k_db_error);
    if (t->rows() == 0) return error_response(not_found);
    std::string id(t->get(0, 0)), user_id(t->get(0, 1)), session_id(t->get(0, 2));
    if (t->get(0, 3) == "t") {
        // A spent token came back: someone holds a copy. End the whole session (every token
        // descended from the same sign-in) so neither copy works any more.
        spdlog::warn("refresh token reuse detected; revoking session {}", session_id);
        conn.exec("DELETE FROM auth.sessions WHERE id = $1::uuid", {session_id});
        tx.commit();
        return error_response(
            {400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"});
    }
    std::string next = random_token(24);
    conn.exec(
        "UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE id = $1::bigint",
        {id});
    if (!conn.exec("INSERT INTO auth.refresh_tokens(token_hash, user_id, session_id, parent_id) "
                   "VALUES ($1, $2::uuid, $3::uuid, $4::bigint)",
                   {sha256_hex(next), user_id, session_id, id}))
        return error_response(k_db_error);
    conn.exec("UPDATE auth.sessions SET updated_at = now() WHERE id = $1::uuid", {session_id});
    std::int64_t expires_at = 0;
    auto access = access_token(conn, user_id, session_id, expires_at);
    if (!access) return error_response(access.error());
    auto res = session_body(*access, expires_at, m_options.jwt_expiry_seconds, next,
                            user_json(conn, user_id).value_or("{}"));
    tx.commit();
    return res;
}

http::Response AuthService::pkce_grant(const json::object& body) {
    std::string code = str(body, "auth_code"), verifier = str(body, "code_verifier");
    if (code.empty() || verifier.empty())
        return error_response(
            {400, "validation_failed",
             "invalid request: both auth code and code verifier should be non-empty"});
    auto lease = m_pool.acquire();
    if (!lease) return error_response(k_db_error);
    db::Connection& conn = **lease;
    Tx tx(conn);
    // The code is spent by this look-up whatever the outcome, so it cannot be guessed at twice.
    auto f = conn.exec(
        "DELETE FROM auth.flow_state WHERE auth_code_hash = $1 RETURNING user_id, code_challenge, "
        "code_challenge_method, auth_code_issued_at > now() - make_interval(mins => $2::int)",
        {sha256_hex(code), std::to_string(k_auth_code_validity_minutes)});
    if (!f) return error_response(k_db_error);
    if (f->rows() == 0 || f->is_null(0, 0)) {
        tx.commit();
        return error_response(
            {404, "flow_state_not_found", "invalid flow state, no valid flow state found"});
    }
    if (f->get(0, 3) != "t") {
        tx.commit();
        return error_response(
            {400, "flow_state_expired", "invalid flow state, flow state has expired"});
    }
    std::string challenge(f->get(0, 1)), method = http::lower(f->get(0, 2));
    std::string computed = method == "plain" ? verifier : sha256_base64url(verifier);
    if (computed != challenge) {
        tx.commit();
        return error_response({400, "bad_code_verifier",
                               "code challenge does not match previously saved code verifier"});
    }
    auto res = issue_session(conn, std::string(f->get(0, 0)));
    if (res.status == 200) tx.commit();
    return res;
}

http::Response AuthService::get_user(const db::Principal& who) {
    if (auto e = require_user(who)) return error_response(*e);
    auto lease = m_pool.acquire();
    if (!lease) return error_response(k_db_error);
    json::value claims = json::parse(who.claims_json);
    std::string session =
        claims.as_object().contains("session_id") && claims.at("session_id").is_string()
            ? std::string(claims.at("session_id").as_string())
            : "";
    auto s =
        (*lease)->exec("SELECT 1 FROM auth.sessions WHERE id = $1::uuid AND user_id = $2::uuid",
                       {session, who.user_id});
    if (!s || s->rows() == 0)
        return error_response(
            {403, "session_not_found", "Session from session_id claim in JWT does not exist"});
    auto user = user_json(**lease, who.user_id);
    if (!user)
        return error_response({403, "user_not_found", "User from sub claim in JWT does not exist"});
    auto r = http::Response::json(200, *user);
    return versioned(r);
}

http::Response AuthService::update_user(const http::Request& req, const db::Principal& who) {
    if (auto e = require_user(who)) return error_response(*e);
    auto body = parse_body(req);
    if (!body) return error_response(body.error());
    std::string email = lower_trim(str(*body, "email"));
    if (!email.empty() && email != http::lower(who.email))
        return error_response({422, "email_change_not_available",
                               "Changing the e-mail address is not available on this service"});
    auto lease = m_pool.acquire();
    if (!lease) return error_response(k_db_error);
    db::Connection& conn = **lease;
    Tx tx(conn);
    if (body->contains("password")) {
        std::string password = str(*body, "password");
        if (auto e = check_password(password)) return error_response(*e);
        auto cur =
            conn.exec("SELECT encrypted_password FROM auth.users WHERE id = $1::uuid FOR UPDATE",
                      {who.user_id});
        if (!cur || cur->rows() == 0)
            return error_response({404, "user_not_found", "User not found"});
        if (!cur->is_null(0, 0) && verify_password(cur->get(0, 0), password))
            return error_response(
                {422, "same_password", "New password should be different from the old password."});
        conn.exec(
            "UPDATE auth.users SET encrypted_password = $2, updated_at = now() WHERE id = $1::uuid",
            {who.user_id, hash_password(password)});
    }
    if (auto d = body->if_contains("data"); d && d->is_object())
        conn.exec(
            "UPDATE auth.users SET raw_user_meta_data = raw_user_meta_data || $2::jsonb, "
            "updated_at = now() WHERE id = $1::uuid",
            {who.user_id, json::serialize(*d)});
    auto user = user_json(conn, who.user_id);
    if (!user) return error_response({404, "user_not_found", "User not found"});
    tx.commit();
    auto r = http::Response::json(200, *user);
    return versioned(r);
}

http::Response AuthService::logout(const http::Request& req, const db::Principal& who) {
    if (auto e = require_user(who)) return error_response(*e);
    auto pairs = http::parse_query(req.query);
    std::string scope = pairs ? query_value(*pairs, "scope") : "";
    json::value claims = json::parse(who.claims_json);
    auto sid = claims.as_object().if_contains("session_id");
    std::string session = sid && sid->is_string() ? std::string(sid->as_string()) : "";
    auto lease = m_pool.acquire();
    if (!lease) return error_response(k_db_error);
    if (scope == "local")
        (*lease)->exec("DELETE FROM auth.sessions WHERE id = $1::uuid AND user_id = $2::uuid",
                       {session, who.user_id});
    else if (scope == "others")
        (*lease)->exec("DELETE FROM auth.sessions WHERE user_id = $2::uuid AND id <> $1::uuid",
                       {session, who.user_id});
    else
        (*lease)->exec("DELETE FROM auth.sessions WHERE user_id = $1::uuid", {who.user_id});
    http::Response r;
    r.status = 204;
    return versioned(r);
}

}  // namespace orvanta::auth
