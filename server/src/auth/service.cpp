// Auth endpoints for end users: sign-up, verification, the token grants, user, resend, logout.
#include "auth/service.hpp"

#include <spdlog/spdlog.h>

#include <chrono>

#include "auth/jwt.hpp"
#include "auth/password.hpp"
#include "auth/request_util.hpp"

namespace orvanta::auth {
namespace json = boost::json;

const char* const k_user_json_sql = R"sql(json_build_object(
  'id', u.id, 'aud', u.aud, 'role', u.role, 'email', u.email, 'phone', '',
  'email_confirmed_at', u.email_confirmed_at, 'confirmed_at', u.email_confirmed_at,
  'confirmation_sent_at', u.confirmation_sent_at, 'last_sign_in_at', u.last_sign_in_at,
  'app_metadata', u.raw_app_meta_data, 'user_metadata', u.raw_user_meta_data,
  'identities', json_build_array(json_build_object(
     'identity_id', u.id, 'id', u.id::text, 'user_id', u.id, 'provider', 'email', 'email', u.email,
     'identity_data', json_build_object('sub', u.id::text, 'email', u.email,
                                        'email_verified', u.email_confirmed_at IS NOT NULL),
     'created_at', u.created_at, 'updated_at', u.updated_at, 'last_sign_in_at', u.last_sign_in_at)),
  'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', u.is_anonymous)::text)sql";

namespace {
constexpr int k_confirmation_validity_hours = 24;
}  // namespace

bool valid_email(const std::string& e) {
    auto at = e.find('@');
    if (e.size() > 255 || at == std::string::npos || at == 0 ||
        e.find('@', at + 1) != std::string::npos)
        return false;
    auto domain = e.substr(at + 1);
    if (domain.size() < 3 || domain.find('.') == std::string::npos || domain.front() == '.' ||
        domain.back() == '.')
        return false;
    for (unsigned char c : e)
        if (c <= ' ' || c == '<' || c == '>' || c == '"' || c == ',' || c == ';' || c == '\\')
            return false;
    return true;
}

std::optional<std::string> AuthService::user_json(db::Connection& conn,
                                                  const std::string& user_id) {
    auto r = conn.exec(
        std::string("SELECT ") + k_user_json_sql + " FROM auth.users u WHERE u.id = $1::uuid",
        {user_id});
    if (!r || r->rows() == 0) return std::nullopt;
    return std::string(r->get(0, 0));
}

std::string AuthService::allowed_redirect(const std::string& requested) const {
    if (requested.empty()) return m_options.site_url;
    std::vector<std::string> allowed = m_options.redirect_allow;
    allowed.push_back(m_options.site_url);
    allowed.push_back(m_options.public_url);
    for (auto prefix : allowed) {
        while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
        if (prefix.empty() || requested.rfind(prefix, 0) != 0) continue;
        // The prefix must end at a path boundary: "http://a:1" never admits "http://a:1.evil".
        char next = requested.size() > prefix.size() ? requested[prefix.size()] : '/';
        if (next == '/' || next == '?' || next == '#') return requested;
    }
    spdlog::warn("redirect_to {} is not allowed; using the site URL", requested);
    return m_options.site_url;
}

bool AuthService::send_confirmation(db::Connection& conn, const std::string& user_id,
                                    const std::string& email, const std::string& redirect_to,
                                    const std::string& challenge, const std::string& method) {
    std::optional<std::string> flow_id;
    if (!challenge.empty()) {
        auto f = conn.exec(
            "INSERT INTO auth.flow_state(user_id, code_challenge, code_challenge_method, "
            "authentication_method) VALUES ($1::uuid, $2, $3, 'email/signup') RETURNING id",
            {user_id, challenge, method.empty() ? std::string("s256") : method});
        if (!f) return false;
        flow_id = std::string(f->get(0, 0));
    }
    std::string token = random_token(24);
    conn.exec("DELETE FROM auth.one_time_tokens WHERE user_id = $1::uuid AND token_type = 'signup'",
              {user_id});
    auto t = conn.exec(
        "INSERT INTO auth.one_time_tokens(user_id, token_type, token_hash, redirect_to, "
        "flow_state_id) "
        "VALUES ($1::uuid, 'signup', $2, $3, $4::uuid)",
        {user_id, sha256_hex(token), redirect_to, flow_id});
    if (!t) return false;
    conn.exec("UPDATE auth.users SET confirmation_sent_at = now() WHERE id = $1::uuid", {user_id});
    std::string link = m_options.public_url + "/auth/v1/verify?token=" + token +
                       "&type=signup&redirect_to=" + http::percent_encode(redirect_to);
    return m_mailer.send(email, "Confirm your signup",
                         "Follow this link to confirm your e-mail address:", link);
}

http::Response AuthService::signup(const http::Request& req) {
    auto body = parse_body(req);
    if (!body) return error_response(body.error());
    std::string email = lower_trim(str(*body, "email")), password = str(*body, "password");
    if (!valid_email(email))
        return error_response(
            {400, "validation_failed", "Unable to validate email address: invalid format"});
    if (auto e = check_password(password)) return error_response(*e);
    auto pairs = http::parse_query(req.query);
    std::string redirect = allowed_redirect(pairs ? query_value(*pairs, "redirect_to") : "");
    json::value data =
        body->contains("data") && body->at("data").is_object() ? body->at("data") : json::object();

    auto lease = m_pool.acquire();
    if (!lease) return error_response({503, "unexpected_failure", "Database unavailable"});
    db::Connection& conn = **lease;
    conn.exec_script("BEGIN");
    auto existing = conn.exec(
        "SELECT id, email_confirmed_at IS NOT NULL FROM auth.users WHERE lower(email) = $1 FOR "
        "UPDATE",
        {email});
    if (!existing) return error_response({500, "unexpected_failure", "Database error"});
    std::string user_id;
    if (existing->rows() > 0) {
        if (existing->get(0, 1) == "t") {
            conn.exec_script("ROLLBACK");
            return error_response({422, "user_already_exists", "User already registered"});
        }
        user_id = std::string(existing->get(0, 0));  // unconfirmed: send the link again
    } else {
        auto ins = conn.exec(
            "INSERT INTO auth.users(email, encrypted_password, raw_app_meta_data, "
            "raw_user_meta_data) "
            "VALUES ($1, $2, '{\"provider\":\"email\",\"providers\":[\"email\"]}', $3::jsonb) "
            "RETURNING id",
            {email, hash_password(password), json::serialize(data)});
        if (!ins) {
            conn.exec_script("ROLLBACK");
            spdlog::error("signup: {}", ins.error().message);
            return error_response({500, "unexpected_failure", "Database error saving new user"});
        }
        user_id = std::string(ins->get(0, 0));
    }
    if (!send_confirmation(conn, user_id, email, redirect, str(*body, "code_challenge"),
                           lower_trim(str(*body, "code_challenge_method")))) {
        conn.exec_script("ROLLBACK");
        return error_response({500, "email_send_failed", "Error sending confirmation email"});
    }
    conn.exec_script("COMMIT");
    auto user = user_json(conn, user_id);
    auto res = http::Response::json(200, user.value_or("{}"));
    return versioned(res);
}

http::Response AuthService::verify_get(const http::Request& req) {
    auto pairs =
        http::parse_query(req.query).value_or(std::vector<std::pair<std::string, std::string>>{});
    std::string token = query_value(pairs, "token"), type = query_value(pairs, "type");
    std::string fallback = allowed_redirect(query_value(pairs, "redirect_to"));
    auto redirect = [](const std::string& to, const std::string& query) {
        http::Response r;
        r.status = 303;
        r.set_header("Location", to + (to.find('?') == std::string::npos ? "?" : "&") + query);
        return r;
    };
    auto fail = [&](const std::string& to) {
        return redirect(to, "error=access_denied&error_code=otp_expired&error_description=" +
                                http::percent_encode("Email link is invalid or has expired"));
    };
    if (token.empty() || (type != "signup" && type != "email")) return fail(fallback);

    auto lease = m_pool.acquire();
    if (!lease) return fail(fallback);
    db::Connection& conn = **lease;
    conn.exec_script("BEGIN");
    auto t = conn.exec(
        "DELETE FROM auth.one_time_tokens WHERE token_hash = $1 AND token_type = 'signup' "
        "RETURNING user_id, redirect_to, flow_state_id, created_at > now() - make_interval(hours "
        "=> $2::int)",
        {sha256_hex(token), std::to_string(k_confirmation_validity_hours)});
    if (!t || t->rows() == 0 || t->get(0, 3) != "t") {
        conn.exec_script("COMMIT");  // an expired token is spent either way
        return fail(fallback);
    }
    std::string user_id(t->get(0, 0));
    std::string to = t->is_null(0, 1) ? fallback : allowed_redirect(std::string(t->get(0, 1)));
    conn.exec(
        "UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()), "
        "updated_at = now() WHERE id = $1::uuid",
        {user_id});
    if (!t->is_null(0, 2)) {
        // PKCE: hand a one-time code to the page; only the holder of the verifier can use it.
        std::string code = random_token(24);
        conn.exec(
            "UPDATE auth.flow_state SET auth_code_hash = $1, auth_code_issued_at = now() WHERE id "
            "= $2::uuid",
            {sha256_hex(code), std::string(t->get(0, 2))});
        conn.exec_script("COMMIT");
        return redirect(to, "code=" + code);
    }
    // Implicit flow: the session travels in the fragment, as the client expects.
    auto lease_session = issue_session(conn, user_id);
    conn.exec_script("COMMIT");
    if (lease_session.status != 200) return fail(to);
    json::value s = json::parse(lease_session.body);
    std::string fragment = "access_token=" + std::string(s.at("access_token").as_string()) +
                           "&expires_at=" + std::to_string(s.at("expires_at").as_int64()) +
                           "&expires_in=" + std::to_string(s.at("expires_in").as_int64()) +
                           "&refresh_token=" + std::string(s.at("refresh_token").as_string()) +
                           "&token_type=bearer&type=signup";
    http::Response r;
    r.status = 303;
    r.set_header("Location", to + "#" + fragment);
    return r;
}

http::Response AuthService::resend(const http::Request& req) {
    auto body = parse_body(req);
    if (!body) return error_response(body.error());
    std::string email = lower_trim(str(*body, "email")), type = str(*body, "type");
    if (type != "signup")
        return error_response(
            {400, "validation_failed", "Only signup confirmations can be resent"});
    if (!valid_email(email))
        return error_response(
            {400, "validation_failed", "Unable to validate email address: invalid format"});
    auto pairs = http::parse_query(req.query);
    std::string redirect = allowed_redirect(pairs ? query_value(*pairs, "redirect_to") : "");
    auto lease = m_pool.acquire();
    if (!lease) return error_response({503, "unexpected_failure", "Database unavailable"});
    db::Connection& conn = **lease;
    auto u = conn.exec(
        "SELECT id FROM auth.users WHERE lower(email) = $1 AND email_confirmed_at IS NULL",
        {email});
    // The same answer whether or not the address has an account, so it reveals none.
    if (u && u->rows() > 0) {
        conn.exec_script("BEGIN");
        bool sent = send_confirmation(conn, std::string(u->get(0, 0)), email, redirect,
                                      str(*body, "code_challenge"),
                                      lower_trim(str(*body, "code_challenge_method")));
        conn.exec_script(sent ? "COMMIT" : "ROLLBACK");
        if (!sent)
            return error_response({500, "email_send_failed", "Error sending confirmation email"});
    }
    auto res = http::Response::json(200, "{}");
    return versioned(res);
}

std::optional<AuthError> AuthService::require_user(const db::Principal& who) {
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
    if (sub.rfind("admin/", 0) == 0) return admin(req, sub.substr(6), who);
    return error_response({404, "not_found", "Not found"});
}

}  // namespace orvanta::auth
