// The auth protocol (/auth/v1): sign-up with confirmation mail, /verify, password, refresh-token
// and PKCE grants, user read/update, resend, logout, settings and the admin user API. Answers
// follow the client library's expectations (session and user shapes, error codes, statuses).
#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>

#include "auth/errors.hpp"
#include "auth/mailer.hpp"
#include "config/options.hpp"
#include "config/secrets.hpp"
#include "db/pool.hpp"
#include "db/request_tx.hpp"
#include "http/message.hpp"
#include "util/expected.hpp"

namespace orvanta::auth {

class AuthService {
  public:
    AuthService(db::Pool& pool, const config::Options& options, const config::Secrets& secrets,
                Mailer& mailer)
        : m_pool(pool), m_options(options), m_secrets(secrets), m_mailer(mailer) {}

    /// `subpath` follows "/auth/v1/"; `who` is the verified caller (API key or user token).
    http::Response handle(const http::Request& req, std::string_view subpath,
                          const db::Principal& who);

  private:
    http::Response signup(const http::Request& req);
    http::Response verify_get(const http::Request& req);
    http::Response token(const http::Request& req);
    http::Response password_grant(const boost::json::object& body);
    http::Response refresh_grant(const boost::json::object& body);
    http::Response pkce_grant(const boost::json::object& body);
    http::Response get_user(const db::Principal& who);
    http::Response update_user(const http::Request& req, const db::Principal& who);
    http::Response resend(const http::Request& req);
    http::Response logout(const http::Request& req, const db::Principal& who);
    http::Response admin(const http::Request& req, std::string_view rest, const db::Principal& who);

    /// Creates a session with its first refresh token and answers with the session body.
    http::Response issue_session(db::Connection& conn, const std::string& user_id);
    Expected<std::string, AuthError> access_token(db::Connection& conn, const std::string& user_id,
                                                  const std::string& session_id,
                                                  std::int64_t& expires_at);
    bool send_confirmation(db::Connection& conn, const std::string& user_id,
                           const std::string& email, const std::string& redirect_to,
                           const std::string& code_challenge, const std::string& method);
    std::string allowed_redirect(const std::string& requested) const;
    /// The user's JSON, or nullopt if there is no such user.
    std::optional<std::string> user_json(db::Connection& conn, const std::string& user_id);
    /// For endpoints that need a signed-in user: the session must still exist.
    std::optional<AuthError> require_user(const db::Principal& who);

    db::Pool& m_pool;
    const config::Options& m_options;
    const config::Secrets& m_secrets;
    Mailer& m_mailer;
};

/// SQL expression (over auth.users u) giving the user object the client expects.
extern const char* const k_user_json_sql;

bool valid_email(const std::string& email);

}  // namespace orvanta::auth
