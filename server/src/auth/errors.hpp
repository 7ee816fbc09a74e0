// The auth protocol's error answers: {code, error_code, msg} with the X-Supabase-Api-Version
// header, which the client turns into AuthApiError with `code` and `status`.
#pragma once

#include <string>

#include "http/message.hpp"

namespace orvanta::auth {

struct AuthError {
    int status;
    std::string code;  // e.g. "invalid_credentials"
    std::string msg;
};

http::Response error_response(const AuthError& e);
/// Adds the API version header every auth answer carries.
http::Response& versioned(http::Response& r);

}  // namespace orvanta::auth
