// The auth endpoints' inputs read from the request alone, before any database work: sign-up,
// the token grants, the confirmation link's query, resend and the user update. Pure functions,
// so the fuzz target exercises exactly what the endpoints parse.
#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <variant>

#include "auth/errors.hpp"
#include "auth/request_util.hpp"
#include "http/message.hpp"
#include "util/expected.hpp"

namespace orvanta::auth {

/// A PKCE challenge sent with sign-up or resend; empty when the client uses none.
struct Challenge {
    std::string code;
    std::string method;  // lower case; "s256" when the client names none
};

struct SignupRequest {
    Credentials credentials;
    std::string redirect_to;  // as asked; "" = none
    boost::json::value data;  // user metadata, an object
    Challenge challenge;
};

struct PasswordGrant {
    std::string email;  // trimmed, lower case
    std::string password;
};
struct RefreshGrant {
    std::string refresh_token;
};
struct PkceGrant {
    std::string auth_code;
    std::string code_verifier;
};
using Grant = std::variant<PasswordGrant, RefreshGrant, PkceGrant>;

struct VerifyRequest {
    std::string token;
    std::string type;
    std::string redirect_to;
};

struct ResendRequest {
    std::string email;
    Challenge challenge;
};

struct UserUpdate {
    std::optional<std::string> password;  // present when the body names one
    std::string current_password;
    std::optional<boost::json::object> data;
    std::string email;  // trimmed, lower case; "" = unchanged
};

[[nodiscard]] Expected<SignupRequest, AuthError> read_signup(const http::Request& req);
[[nodiscard]] Expected<Grant, AuthError> read_grant(const http::Request& req);
[[nodiscard]] VerifyRequest read_verify(const http::Request& req);
[[nodiscard]] Expected<ResendRequest, AuthError> read_resend(const http::Request& req);
[[nodiscard]] Expected<UserUpdate, AuthError> read_user_update(const http::Request& req);

}  // namespace orvanta::auth
