// The auth protocol (/auth/v1): sign-up with confirmation mail, /verify, password, refresh-token
// and PKCE grants, user read/update, resend, logout, settings and the admin user API. Answers
// follow the client library's expectations (session and user shapes, error codes, statuses).
// Attempts are counted per client and per e-mail address, and password hashes pass a gate.
#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>

#include "auth/errors.hpp"
#include "auth/limits.hpp"
#include "auth/mailer.hpp"
#include "auth/redirects.hpp"
#include "auth/requests.hpp"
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
                Mailer& mailer);

    /// `subpath` follows "/auth/v1/"; `who` is the verified caller (API key or user token).
    http::Response handle(const http::Request& req, std::string_view subpath,
                          const db::Principal& who);

  private:
    http::Response signup(const http::Request& req);
    http::Response verify_get(const http::Request& req);
    http::Response token(const http::Request& req);
    http::Response password_grant(const http::Request& req, const PasswordGrant& grant);
    http::Response refresh_grant(const RefreshGrant& grant);
    http::Response pkce_grant(const PkceGrant& grant);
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
    std::optional<AuthError> send_confirmation(db::Connection& conn, const std::string& user_id,
                                               const std::string& email,
                                               const std::string& redirect_to,
                                               const Challenge& challenge);
    /// The address a link returns to: the site URL when none is asked for, else the allowed
    /// normalised address; nullopt when the asked one is not allowed.
    std::optional<std::string> redirect_for(const std::string& requested) const;
    /// Argon2id under the gate: nullopt when the gate is full.
    std::optional<std::string> gated_hash(const std::string& password);
    std::optional<bool> gated_verify(std::string_view hash, const std::string& password);
    /// The user's JSON, or nullopt if there is no such user.
    std::optional<std::string> user_json(db::Connection& conn, const std::string& user_id);
    /// For endpoints that need a signed-in user: the session must still exist.
    std::optional<AuthError> require_user(const db::Principal& who);

    db::Pool& m_pool;
    const config::Options& m_options;
    const config::Secrets& m_secrets;
    Mailer& m_mailer;
    RedirectPolicy m_redirects;
    AttemptLimiter m_limiter;
    PasswordGate m_gate;
};

/// The session id claim of a user token, or "".
std::string session_of(const db::Principal& who);

}  // namespace orvanta::auth
