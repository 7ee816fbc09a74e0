// JWT signing and verification: round trip, and each way a token must be refused.
#include "auth/jwt.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "app/principal.hpp"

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

TEST(Principal, ApiKeyAndBearerDecideTheRole) {
    ASSERT_GE(sodium_init(), 0);
    const std::string secret(64, 'k');
    std::string anon = auth::sign_jwt({{"role", "anon"}, {"exp", 5000}}, secret);
    std::string user =
        auth::sign_jwt({{"role", "authenticated"}, {"sub", "u1"}, {"exp", 5000}}, secret);
    std::string odd_role =
        auth::sign_jwt({{"role", "postgres"}, {"sub", "u1"}, {"exp", 5000}}, secret);

    http::Request req;
    EXPECT_TRUE(app::identify(req, secret, 1000).error().missing_key);
    req.headers["apikey"] = anon;
    EXPECT_EQ(app::identify(req, secret, 1000)->role, "anon");
    req.headers["authorization"] = "Bearer " + user;
    auto who = app::identify(req, secret, 1000);
    ASSERT_TRUE(who);
    EXPECT_EQ(who->role, "authenticated");
    EXPECT_EQ(who->user_id, "u1");
    // A caller verified once is remembered, but never past its expiry or under another secret.
    EXPECT_FALSE(app::identify(req, "another install's secret", 1000));
    EXPECT_TRUE(app::identify(req, secret, 6000).error().expired);
    req.headers["authorization"] = "Bearer " + odd_role;
    EXPECT_FALSE(app::identify(req, secret, 1000));
    req.headers["apikey"] = user;  // a user token is not an API key
    req.headers.erase("authorization");
    EXPECT_FALSE(app::identify(req, secret, 1000));
}
