// Password hashing with Argon2id (libsodium's crypto_pwhash_str, interactive limits) and the
// hashing of one-time secrets (refresh tokens, confirmation tokens, auth codes), which are
// random and long, so a plain SHA-256 is enough for them and keeps look-ups indexable.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::auth {

std::string hash_password(std::string_view password);
bool verify_password(std::string_view hash, std::string_view password);
/// Burns the time of one verification; used when the account does not exist.
void verify_dummy_password(std::string_view password);

std::string sha256_hex(std::string_view data);
std::string sha256_base64url(std::string_view data);
/// A random URL-safe token carrying `bytes` random bytes.
std::string random_token(std::size_t bytes = 24);

}  // namespace orvanta::auth
