// Caller verification from header values: the API key decides the role unless a user's bearer
// token comes with it; the /api/ endpoints take a user's token alone.
#include "auth/caller.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include "auth/jwt.hpp"

using namespace orvanta;

namespace {
const std::string k_secret(64, 'k');
std::string token(boost::json::object claims) { return auth::sign_jwt(claims, k_secret); }
}  // namespace

TEST(Caller, ApiKeyAndBearerDecideTheRole) {
    ASSERT_GE(sodium_init(), 0);
    std::string anon = token({{"role", "anon"}, {"exp", 5000}});
    std::string user = "Bearer " + token({{"role", "authenticated"}, {"sub", "u1"}, {"exp", 5000}});
    std::string odd_role = "Bearer " + token({{"role", "postgres"}, {"sub", "u1"}, {"exp", 5000}});

    EXPECT_TRUE(auth::verify_caller("", "", k_secret, 1000).error().missing_key);
    EXPECT_EQ(auth::verify_caller(anon, "", k_secret, 1000)->role, "anon");
    auto who = auth::verify_caller(anon, user, k_secret, 1000);
    ASSERT_TRUE(who);
    EXPECT_EQ(who->role, "authenticated");
    EXPECT_EQ(who->user_id, "u1");
    // A caller verified once is remembered, but never past its expiry or under another secret.
    EXPECT_FALSE(auth::verify_caller(anon, user, "another install's secret", 1000));
    EXPECT_TRUE(auth::verify_caller(anon, user, k_secret, 6000).error().expired);
    EXPECT_FALSE(auth::verify_caller(anon, odd_role, k_secret, 1000));
    // A user token is not an API key.
    EXPECT_FALSE(auth::verify_caller(user.substr(7), "", k_secret, 1000));
}

TEST(Caller, UserTokenAlone) {
    ASSERT_GE(sodium_init(), 0);
    std::string user = "Bearer " + token({{"role", "authenticated"}, {"sub", "u1"}, {"exp", 5000}});
    EXPECT_EQ(auth::verify_user(user, k_secret, 1000)->user_id, "u1");
    EXPECT_TRUE(auth::verify_user(user, k_secret, 6000).error().expired);
    struct Case {
        std::string header;
        bool not_a_user;
    };
    for (const auto& c : std::vector<Case>{
             {"", true},
             {"Basic abc", true},
             {"Bearer " + token({{"role", "anon"}, {"exp", 5000}}), true},
             {"Bearer " + token({{"role", "service_role"}, {"exp", 5000}}), true},
             {"Bearer " + token({{"role", "authenticated"}, {"exp", 5000}}), false},
             {"Bearer not.a.token", false},
         }) {
        auto who = auth::verify_user(c.header, k_secret, 1000);
        ASSERT_FALSE(who) << c.header;
        EXPECT_EQ(who.error().not_a_user, c.not_a_user) << c.header;
    }
}
