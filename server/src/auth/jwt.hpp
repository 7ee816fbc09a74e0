// HS256 JSON Web Tokens: signing the service's access tokens and API keys, and verifying every
// token a request presents (signature first, then expiry). HMAC-SHA-256 comes from libsodium.
#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <string>
#include <string_view>

#include "util/expected.hpp"

namespace orvanta::auth {

enum class JwtError { malformed, bad_signature, expired, wrong_algorithm };

std::string base64url_encode(std::string_view bytes);
/// nullopt-like failure is an empty optional; accepts unpadded base64url only.
bool base64url_decode(std::string_view text, std::string& out);

/// Signs `claims` with HS256 under `secret`.
std::string sign_jwt(const boost::json::object& claims, std::string_view secret);

/// Verifies signature (constant time) and, when the token has "exp", that it is after `now`.
Expected<boost::json::object, JwtError> verify_jwt(std::string_view token, std::string_view secret,
                                                   std::int64_t now);

std::string_view describe(JwtError e);

}  // namespace orvanta::auth
