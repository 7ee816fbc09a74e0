// Argon2id password hashes and token digests.
#include "auth/password.hpp"

#include <sodium.h>

#include "auth/jwt.hpp"

namespace orvanta::auth {

std::string hash_password(std::string_view password) {
    // The buffer receives the full encoded string, with algorithm, limits and salt, which
    // crypto_pwhash_str_verify later reads back; a non-zero return throws.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(
            out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
            crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return out;
}

bool verify_password(std::string_view hash, std::string_view password) {
    std::string h(hash);
    // Copied into a std::string so the hash is NUL-terminated; a return of 0 means the password
    // matches.
    return crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
}

void verify_dummy_password(std::string_view password) {
    // Hashed once, on first use, and reused; checking against it costs as much as checking a real
    // account.
    static const std::string dummy = hash_password("orvanta-no-such-account");
    verify_password(dummy, password);
}

std::string sha256_hex(std::string_view data) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    char hex[sizeof digest * 2 + 1];
    // The 32 digest bytes give 64 hex characters plus the terminator.
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

std::string sha256_base64url(std::string_view data) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    return base64url_encode(std::string_view(reinterpret_cast<char*>(digest), sizeof digest));
}

std::string random_token(std::size_t bytes) {
    std::string raw(bytes, '\0');
    randombytes_buf(raw.data(), raw.size());
    // The default 24 bytes encode to 32 base64url characters.
    return base64url_encode(raw);
}

}  // namespace orvanta::auth
