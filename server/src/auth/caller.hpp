// Who is calling, decided in one place for every protocol: the API key (apikey header value)
// and the bearer token (authorization header value) are verified against the data folder's JWT
// secret, and the result is the role and claims a request runs with. The router, the realtime
// socket and the /api/ endpoints all call these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "db/request_tx.hpp"
#include "util/expected.hpp"

namespace orvanta::auth {

struct CallerError {
    std::string what;  // for the message the client sees
    bool expired = false;
    bool missing_key = false;
    bool not_a_user = false;  // no bearer token, or one that names no signed-in user
};

/// An API key (anon or service role), optionally with a user's "Bearer <token>". Each thread
/// remembers the pairs it verified until their tokens expire.
Expected<db::Principal, CallerError> verify_caller(std::string_view apikey,
                                                   std::string_view authorization,
                                                   const std::string& secret, std::int64_t now);

/// A signed-in user from "Bearer <token>" alone, for endpoints that take no API key.
Expected<db::Principal, CallerError> verify_user(std::string_view authorization,
                                                 const std::string& secret, std::int64_t now);

}  // namespace orvanta::auth
