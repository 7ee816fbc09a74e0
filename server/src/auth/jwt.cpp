// HS256 signing and verification of JSON Web Tokens.
#include "auth/jwt.hpp"

#include <sodium.h>

namespace orvanta::auth {
namespace json = boost::json;

std::string base64url_encode(std::string_view bytes) {
    // libsodium's encoded length counts a terminating NUL, which is dropped below.
    std::string out(
        sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    out.resize(out.size() - 1);  // drop the terminating NUL
    return out;
}

bool base64url_decode(std::string_view text, std::string& out) {
    // Decoded bytes are never more than the text's characters, so text.size() is room enough; out
    // shrinks to the real length afterwards.
    out.assign(text.size(), '\0');
    std::size_t len = 0;
    // No characters are passed as ignorable, so whitespace or anything outside the URL-safe
    // alphabet makes decoding fail.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(),
                          text.size(), nullptr, &len, nullptr,
                          sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0)
        return false;
    out.resize(len);
    return true;
}

// Returns the 32 raw MAC bytes, not a hex string.
static std::string hmac_sha256(std::string_view key, std::string_view data) {
    crypto_auth_hmacsha256_state st;
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.data()),
                                key.size());
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(data.data()),
                                  data.size());
    crypto_auth_hmacsha256_final(&st, mac);
    return std::string(reinterpret_cast<char*>(mac), sizeof mac);
}

std::string sign_jwt(const json::object& claims, std::string_view secret) {
    // The fixed header is encoded once, on first use, and shared by every token.
    static const std::string header = base64url_encode(R"({"alg":"HS256","typ":"JWT"})");
    std::string input = header + "." + base64url_encode(json::serialize(claims));
    // The signature covers the exact "header.payload" text, which verification recomputes over the
    // same text.
    return input + "." + base64url_encode(hmac_sha256(secret, input));
}

Expected<json::object, JwtError> verify_jwt(std::string_view token, std::string_view secret,
                                            std::int64_t now) {
    // Exactly two dots are required; one dot or three make the token malformed.
    auto first = token.find('.');
    auto second = first == std::string_view::npos ? first : token.find('.', first + 1);
    if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos)
        return unexpected(JwtError::malformed);
    std::string header_raw, payload_raw, sig;
    if (!base64url_decode(token.substr(0, first), header_raw) ||
        !base64url_decode(token.substr(first + 1, second - first - 1), payload_raw) ||
        !base64url_decode(token.substr(second + 1), sig))
        return unexpected(JwtError::malformed);
    boost::system::error_code ec;
    json::value header = json::parse(header_raw, ec);
    if (ec || !header.is_object()) return unexpected(JwtError::malformed);
    // The algorithm is checked before the signature, so a token naming any other alg is refused as
    // wrong_algorithm however it was signed.
    auto alg = header.as_object().if_contains("alg");
    if (!alg || !alg->is_string() || alg->as_string() != "HS256")
        return unexpected(JwtError::wrong_algorithm);
    // The MAC is recomputed over the token's own header.payload characters, not over re-encoded
    // JSON, so a token whose JSON was laid out by another encoder still verifies.
    std::string expected = hmac_sha256(secret, token.substr(0, second));
    // Lengths are compared first because sodium_memcmp needs equal sizes; the comparison itself
    // takes the same time wherever the bytes differ.
    if (sig.size() != expected.size() ||
        sodium_memcmp(sig.data(), expected.data(), sig.size()) != 0)
        return unexpected(JwtError::bad_signature);
    // The payload is parsed only after the signature has held.
    json::value payload = json::parse(payload_raw, ec);
    if (ec || !payload.is_object()) return unexpected(JwtError::malformed);
    if (auto exp = payload.as_object().if_contains("exp")) {
        if (!exp->is_number()) return unexpected(JwtError::malformed);
        // exp equal to now already counts as expired, so exp 1000 at now 1000 fails. A token
        // without exp never expires here.
        if (exp->to_number<double>() <= static_cast<double>(now))
            return unexpected(JwtError::expired);
    }
    return payload.as_object();
}

std::string_view describe(JwtError e) {
    switch (e) {
        case JwtError::malformed:
            return "invalid JWT: unable to parse or verify signature, token is malformed";
        case JwtError::bad_signature:
            return "invalid JWT: unable to parse or verify signature, signature is invalid";
        case JwtError::expired:
            return "invalid JWT: unable to parse or verify signature, token has invalid claims: "
                   "token is expired";
        case JwtError::wrong_algorithm:
            return "invalid JWT: unable to parse or verify signature, signing method is not HS256";
    }
    // Reached only for a value that matches none of the four named errors.
    return "invalid JWT";
}

}  // namespace orvanta::auth
