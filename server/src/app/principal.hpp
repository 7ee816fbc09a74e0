// Who is calling: the API key (apikey header) and the bearer token are verified against the
// data folder's JWT secret; the result is the role and claims a request runs with.
#pragma once

#include <optional>
#include <string>

#include "auth/jwt.hpp"
#include "db/request_tx.hpp"
#include "http/message.hpp"
#include "util/expected.hpp"

namespace orvanta::app {

struct CallerError {
    std::string what;  // for the message the client sees
    bool expired = false;
    bool missing_key = false;
};

Expected<db::Principal, CallerError> identify(const http::Request& req, const std::string& secret,
                                              std::int64_t now);

}  // namespace orvanta::app
