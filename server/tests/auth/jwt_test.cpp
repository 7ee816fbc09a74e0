// JWT signing and verification: round trip, and each way a token must be refused.
#include "auth/jwt.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

using namespace orvanta;
namespace json = boost::json;

TEST(Jwt, RoundTripAndRefusals) {
    ASSERT_GE(sodium_init(), 0);
    const std::string secret(64, 'k');
    json::object claims{{"sub", "u1"}, {"role", "authenticated"}, {"exp", 2000}};
    std::string token = auth::sign_jwt(claims, secret);
    auto ok = auth::verify_jwt(token, secret, 1000);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->at("sub").as_string(), "u1");

    EXPECT_EQ(auth::verify_jwt(token, secret, 2000).error(), auth::JwtError::expired);
    EXPECT_EQ(auth::verify_jwt(token, std::string(64, 'x'), 1000).error(),
              auth::JwtError::bad_signature);
    EXPECT_EQ(auth::verify_jwt("abc", secret, 1000).error(), auth::JwtError::malformed);
    EXPECT_EQ(auth::verify_jwt("a.b.c.d", secret, 1000).error(), auth::JwtError::malformed);

    // A payload swapped in under the old signature (role escalation) fails the signature.
    auto dot1 = token.find('.'), dot2 = token.rfind('.');
    std::string forged =
        token.substr(0, dot1 + 1) +
        auth::base64url_encode(R"({"sub":"u1","role":"service_role","exp":2000})") +
        token.substr(dot2);
    EXPECT_EQ(auth::verify_jwt(forged, secret, 1000).error(), auth::JwtError::bad_signature);

    // alg "none" is refused even with an empty signature.
    std::string none = auth::base64url_encode(R"({"alg":"none"})") + "." +
                       auth::base64url_encode(R"({"role":"service_role"})") + ".";
    EXPECT_EQ(auth::verify_jwt(none, secret, 1000).error(), auth::JwtError::wrong_algorithm);
}
