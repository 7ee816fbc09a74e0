// Reading the auth endpoints' inputs.
#include "auth/requests.hpp"

namespace orvanta::auth {
namespace json = boost::json;

namespace {
const AuthError k_bad_email{400, "validation_failed",
                            "Unable to validate email address: invalid format"};

// An unparsable query string reads the same as an absent parameter: an empty string.
std::string query_of(const http::Request& req, const char* name) {
    auto pairs = http::parse_query(req.query);
    return pairs ? query_value(*pairs, name) : std::string();
}

Challenge challenge_of(const json::object& body) {
    Challenge c{str(body, "code_challenge"), lower_trim(str(body, "code_challenge_method"))};
    // A code without a method defaults to "s256"; with no code, the method stays as sent.
    if (!c.code.empty() && c.method.empty()) c.method = "s256";
    return c;
}
}  // namespace

Expected<SignupRequest, AuthError> read_signup(const http::Request& req) {
    auto body = parse_body(req);
    if (!body) return unexpected(body.error());
    auto creds = read_credentials(*body, false);
    if (!creds) return unexpected(creds.error());
    auto data = body->if_contains("data");
    // redirect_to comes from the query, not the body; "data" that is missing or not an object
    // becomes an empty object.
    return SignupRequest{std::move(*creds), query_of(req, "redirect_to"),
                         data && data->is_object() ? *data : json::value(json::object()),
                         challenge_of(*body)};
}

Expected<Grant, AuthError> read_grant(const http::Request& req) {
    // The grant type comes from the query, but a body that fails to parse is reported first, even
    // for an unknown grant type.
    std::string grant = query_of(req, "grant_type");
    auto body = parse_body(req);
    if (!body) return unexpected(body.error());
    if (grant == "password")
        return Grant{PasswordGrant{lower_trim(str(*body, "email")), str(*body, "password")}};
    if (grant == "refresh_token") return Grant{RefreshGrant{str(*body, "refresh_token")}};
    if (grant == "pkce")
        return Grant{PkceGrant{str(*body, "auth_code"), str(*body, "code_verifier")}};
    return unexpected(AuthError{400, "validation_failed", "unsupported_grant_type"});
}

VerifyRequest read_verify(const http::Request& req) {
    // Never fails: missing parameters become empty strings.
    return {query_of(req, "token"), query_of(req, "type"), query_of(req, "redirect_to")};
}

Expected<ResendRequest, AuthError> read_resend(const http::Request& req) {
    auto body = parse_body(req);
    if (!body) return unexpected(body.error());
    // A missing or non-string type reads as an empty string and is refused like any other value.
    if (str(*body, "type") != "signup")
        return unexpected(
            AuthError{400, "validation_failed", "Only signup confirmations can be resent"});
    std::string email = lower_trim(str(*body, "email"));
    if (!valid_email(email)) return unexpected(k_bad_email);
    return ResendRequest{email, challenge_of(*body)};
}

Expected<UserUpdate, AuthError> read_user_update(const http::Request& req) {
    auto body = parse_body(req);
    if (!body) return unexpected(body.error());
    UserUpdate u;
    if (body->contains("password")) {
        u.password = str(*body, "password");
        // A password key whose value is not a string reads as empty and fails the minimum length
        // as weak_password.
        if (auto e = check_password(*u.password)) return unexpected(*e);
    }
    u.current_password = str(*body, "current_password");
    if (auto d = body->if_contains("data"); d && d->is_object()) u.data = d->as_object();
    // A missing e-mail becomes an empty string, meaning unchanged; it is not validated here.
    u.email = lower_trim(str(*body, "email"));
    return u;
}

}  // namespace orvanta::auth
