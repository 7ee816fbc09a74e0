// Sign-up, the mailed confirmation link (/verify) and its resending. A link returns only to an
// allowed address, the one chosen at sign-up; resending reuses it.
#include <spdlog/spdlog.h>

#include "auth/password.hpp"
#include "auth/request_util.hpp"
#include "auth/service.hpp"
#include "auth/statements.hpp"
#include "db/transaction.hpp"

namespace orvanta::auth {
namespace json = boost::json;

namespace {
// Age limit for a signup link, passed to spend_signup_token in hours. A token created 25 hours
// before the click is still deleted, but it is reported back as expired.
constexpr int k_confirmation_validity_hours = 24;
// Used only by signup, which refuses a disallowed redirect_to outright; verify_get quietly falls
// back to an allowed page instead.
const AuthError k_bad_redirect{400, "validation_failed",
                               "redirect_to is not an allowed address for this service"};

// A 303 makes the browser follow with a GET, so a clicked link lands on the target page carrying
// the query or fragment added by the caller.
http::Response see_other(const std::string& location) {
    http::Response r;
    r.status = 303;
    r.set_header("Location", location);
    return r;
}
}  // namespace

// Runs on the caller's connection, inside the caller's open transaction. The order is fixed: the
// optional flow state comes first because its id goes into the token row; then older signup links
// are dropped, the new one is stored and confirmation_sent_at is stamped. Mail goes out only after
// every row is written. Returns the first database error or a mail failure, else nullopt.
std::optional<AuthError> AuthService::send_confirmation(db::Connection& conn,
                                                        const std::string& user_id,
                                                        const std::string& email,
                                                        const std::string& redirect_to,
                                                        const Challenge& challenge) {
    // Stays a null parameter without a PKCE challenge. The token row's flow_state_id is then NULL,
    // and verify_get takes the implicit path.
    db::Param flow_id;
    if (!challenge.code.empty()) {
        auto f = run(conn, sql::insert_flow_state, {user_id, challenge.code, challenge.method});
        if (!f) return f.error();
        flow_id = std::string(f->get(0, 0));
    }
    // Only the SHA-256 hex of this token is stored. The plain value travels only in the mailed
    // link, and verify_get hashes what comes back to find the row.
    std::string token = random_token(24);
    // Older signup tokens are deleted first, so only the latest mailed link for a user works;
    // resending therefore disables earlier mails.
    for (auto [statement, params] :
         {std::pair{sql::drop_signup_tokens, std::vector<db::Param>{user_id}},
          std::pair{sql::insert_signup_token,
                    std::vector<db::Param>{user_id, sha256_hex(token), redirect_to, flow_id}},
          std::pair{sql::mark_confirmation_sent, std::vector<db::Param>{user_id}}})
        if (auto r = run(conn, statement, params); !r) return r.error();
    // redirect_to is percent-encoded because it is itself a URL, and its own ? and & would
    // otherwise split this query.
    std::string link = m_options.public_url + "/auth/v1/verify?token=" + token +
                       "&type=signup&redirect_to=" + http::percent_encode(redirect_to);
    if (!m_mailer.send(email, "Confirm your signup",
                       "Follow this link to confirm your e-mail address:", link))
        return AuthError{500, "email_send_failed", "Error sending confirmation email"};
    return std::nullopt;
}

// Validates input, applies the limits and hashes the password, then in one transaction creates the
// account or takes over an unconfirmed one, and stores and mails the link. Answers 200 with the
// user JSON; no session is issued before confirmation.
http::Response AuthService::signup(const http::Request& req) {
    auto in = read_signup(req);
    if (!in) return error_response(in.error());
    const Credentials* creds = &in->credentials;
    auto redirect = redirect_for(in->redirect_to);
    // Checked before any database work, so a bad address costs no limiter count.
    if (!redirect) return error_response(k_bad_redirect);
    const std::string data = json::serialize(in->data);

    auto lease = m_pool.acquire();
    if (!lease) return error_response(db_unavailable(lease.error()));
    db::Connection& conn = **lease;
    // There are two separate counters. One is per peer for sign-ups. The other is a "mail" bucket
    // keyed by the address, which resend shares, so the two endpoints together bound the mails one
    // address receives.
    if (auto e = m_limiter.per_client(conn, "signup", req.peer)) return error_response(*e);
    if (auto e = m_limiter.per_address(conn, "mail", creds->email)) return error_response(*e);
    // Hashed before the row is locked: the hash is the slow part.
    auto hash = gated_hash(creds->password);
    if (!hash) return error_response(k_hash_busy);

    auto tx = db::Transaction::begin(conn);
    if (!tx) return error_response(db_failure("sign-up", tx.error()));
    // FOR UPDATE holds a matching row until commit, so two sign-ups for the same existing address
    // run one after the other.
    auto existing = run(conn, sql::lock_user_by_email, {creds->email});
    if (!existing) return error_response(existing.error());
    std::string user_id;
    if (existing->rows() > 0) {
        // Column 1 is the boolean email_confirmed_at IS NOT NULL, which arrives as the text "t" or
        // "f". A confirmed account refuses re-registration with 422.
        if (existing->get(0, 1) == "t")
            return error_response({422, "user_already_exists", "User already registered"});
        user_id = std::string(existing->get(0, 0));
        // This registrant replaces the unconfirmed one's password hash and metadata. The old
        // sessions, links and flow states are removed (see replace_unconfirmed_user).
        if (auto r = run(conn, sql::replace_unconfirmed_user, {user_id, *hash, data}); !r)
            return error_response(r.error());
    } else {
        auto ins = run(conn, sql::insert_user, {creds->email, *hash, data});
        if (!ins) return error_response(ins.error());
        user_id = std::string(ins->get(0, 0));
    }
    // The mail is sent before commit. If sending fails, the error is returned and the commit is
    // never reached.
    if (auto e = send_confirmation(conn, user_id, creds->email, *redirect, in->challenge))
        return error_response(*e);
    if (auto c = tx->commit(); !c) return error_response(db_failure("sign-up", c.error()));
    // Read after commit on the same connection. "{}" is answered if the row cannot be read.
    auto user = user_json(conn, user_id);
    auto res = http::Response::json(200, user.value_or("{}"));
    return versioned(res);
}

// Handles the mailed link. Failures become a 303 to an allowed page with error parameters; the
// limiter refusal alone answers as a plain error. Success redirects either with ?code= for PKCE,
// or with the session in the fragment.
http::Response AuthService::verify_get(const http::Request& req) {
    auto [token, type, requested] = read_verify(req);
    // Used while the token row is still unread: the request's redirect_to if it is allowed, else
    // the site URL.
    std::string fallback = redirect_for(requested).value_or(m_options.site_url);
    auto with_query = [](const std::string& to, const std::string& query) {
        return see_other(to + (to.find('?') == std::string::npos ? "?" : "&") + query);
    };
    auto fail = [&](const std::string& to) {
        return with_query(to, "error=access_denied&error_code=otp_expired&error_description=" +
                                  http::percent_encode("Email link is invalid or has expired"));
    };
    // Only the signup and email types are served; anything else is answered like an invalid link.
    if (token.empty() || (type != "signup" && type != "email")) return fail(fallback);

    auto lease = m_pool.acquire();
    if (!lease) return fail(fallback);
    db::Connection& conn = **lease;
    if (auto e = m_limiter.per_client(conn, "verify", req.peer)) return error_response(*e);
    auto tx = db::Transaction::begin(conn);
    if (!tx) return fail(fallback);
    // The read is the delete, so a link works at most once. Column 3 says whether the token is
    // younger than 24 hours.
    auto t = run(conn, sql::spend_signup_token,
                 {sha256_hex(token), std::to_string(k_confirmation_validity_hours)});
    if (!t) return fail(fallback);
    // The commit makes an expired token's deletion stick; an unknown hash has nothing to commit.
    if (t->rows() == 0 || t->get(0, 3) != "t") {
        (void)tx->commit();  // an expired token is spent either way
        return fail(fallback);
    }
    std::string user_id(t->get(0, 0));
    // The address stored at sign-up was checked then; it is checked again against today's list.
    std::string to = t->is_null(0, 1)
                         ? fallback
                         : redirect_for(std::string(t->get(0, 1))).value_or(m_options.site_url);
    // confirm_user keeps an existing email_confirmed_at through coalesce.
    if (!run(conn, sql::confirm_user, {user_id})) return fail(fallback);
    // Column 2 is flow_state_id. A non-null value means the sign-up carried a PKCE challenge.
    if (!t->is_null(0, 2)) {
        // PKCE: hand a one-time code to the page; only the holder of the verifier can use it.
        std::string code = random_token(24);
        // Only the code's hash goes into the flow state. pkce_grant hashes the presented code to
        // find that row.
        if (!run(conn, sql::set_auth_code, {sha256_hex(code), std::string(t->get(0, 2))}) ||
            !tx->commit())
            return fail(fallback);
        return with_query(to, "code=" + code);
    }
    // Implicit flow: the session travels in the fragment, as the client expects.
    auto session = issue_session(conn, user_id);
    // Once the target is known, later failures redirect there rather than to the fallback.
    if (session.status != 200 || !tx->commit()) return fail(to);
    // Reparses the body just built by session_body to lift out its fields.
    json::value s = json::parse(session.body);
    std::string fragment = "access_token=" + std::string(s.at("access_token").as_string()) +
                           "&expires_at=" + std::to_string(s.at("expires_at").as_int64()) +
                           "&expires_in=" + std::to_string(s.at("expires_in").as_int64()) +
                           "&refresh_token=" + std::string(s.at("refresh_token").as_string()) +
                           "&token_type=bearer&type=signup";
    // A fragment is not sent to the target's server by the browser, so the tokens stay in the
    // page.
    return see_other(to + "#" + fragment);
}

// Mails the link again for an unconfirmed address. It is limited per peer and through the "mail"
// bucket that it shares with signup.
http::Response AuthService::resend(const http::Request& req) {
    auto in = read_resend(req);
    if (!in) return error_response(in.error());
    const std::string& email = in->email;
    auto lease = m_pool.acquire();
    if (!lease) return error_response(db_unavailable(lease.error()));
    db::Connection& conn = **lease;
    if (auto e = m_limiter.per_client(conn, "resend", req.peer)) return error_response(*e);
    if (auto e = m_limiter.per_address(conn, "mail", email)) return error_response(*e);
    auto tx = db::Transaction::begin(conn);
    if (!tx) return error_response(db_failure("resend", tx.error()));
    auto u = run(conn, sql::unconfirmed_user_by_email, {email});
    if (!u) return error_response(u.error());
    // The same answer whether or not the address has an account, so it reveals none. The link
    // returns where the sign-up asked, whatever this request says.
    if (u->rows() > 0) {
        // Uses the redirect_to of the newest signup token, or the site URL when there is none.
        // verify_get re-checks it against the allowed list when the link is clicked.
        std::string to = u->is_null(0, 1) ? m_options.site_url : std::string(u->get(0, 1));
        // This request's challenge may start a new PKCE flow. send_confirmation drops the earlier
        // link, so only the new mail works.
        if (auto e = send_confirmation(conn, std::string(u->get(0, 0)), email, to, in->challenge))
            return error_response(*e);
        if (auto c = tx->commit(); !c) return error_response(db_failure("resend", c.error()));
    }
    // Answered whether or not a mail was sent.
    auto r = http::Response::json(200, "{}");
    return versioned(r);
}

}  // namespace orvanta::auth
