// Settings: flags win over the environment, defaults, and refusal of bad values.
#include "config/options.hpp"

#include <gtest/gtest.h>

#include <map>

using namespace orvanta::config;

namespace {
std::map<std::string, std::string> g_env;
const char* fake_env(const char* name) {
    auto it = g_env.find(name);
    return it == g_env.end() ? nullptr : it->second.c_str();
}
}  // namespace

TEST(Options, FlagsEnvironmentAndDefaults) {
    g_env = {{"ORVANTA_LISTEN", "0.0.0.0:9000"}, {"ORVANTA_SMTP_PASSWORD", "pw"}};
    auto o =
        parse_options({"--data-dir", "/d", "--redirect-allow", "http://a:1, http://b:2"}, fake_env);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->listen_host, "0.0.0.0");
    EXPECT_EQ(o->listen_port, 9000);
    EXPECT_EQ(o->public_url, "http://0.0.0.0:9000");
    EXPECT_EQ(o->redirect_allow, (std::vector<std::string>{"http://a:1", "http://b:2"}));
    EXPECT_EQ(o->smtp.password, "pw");

    auto k = parse_options({"keys", "--data-dir=/d", "--listen", "127.0.0.1:1"}, fake_env);
    ASSERT_TRUE(k);
    EXPECT_EQ(k->command, "keys");
    EXPECT_EQ(k->public_url, "http://127.0.0.1:1");

    g_env.clear();
    EXPECT_EQ(parse_options({"--data-dir", "/d"}, fake_env)->listen_port, 54321);
    EXPECT_FALSE(parse_options({}, fake_env));
    EXPECT_FALSE(parse_options({"--data-dir", "/d", "--listen", "nohost"}, fake_env));
    EXPECT_FALSE(parse_options({"--data-dir", "/d", "--body-limit", "0"}, fake_env));
    EXPECT_FALSE(parse_options({"--data-dir", "/d", "--bogus", "1"}, fake_env));
}

TEST(Options, AuthLimits) {
    g_env = {{"ORVANTA_AUTH_ADDRESS_LIMIT", "3"}};
    auto o = parse_options({"--data-dir", "/d", "--auth-client-limit", "8", "--password-hash-slots",
                            "1", "--recent-sign-in", "60"},
                           fake_env);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->auth_limits.per_address, 3);
    EXPECT_EQ(o->auth_limits.per_client, 8);
    EXPECT_EQ(o->auth_limits.window_seconds, 300);
    EXPECT_EQ(o->auth_limits.hash_slots, 1);
    EXPECT_EQ(o->auth_limits.recent_sign_in_seconds, 60);
    g_env.clear();
    for (const char* flag :
         {"--auth-rate-window", "--auth-address-limit", "--auth-client-limit", "--recent-sign-in"})
        for (const char* bad : {"0", "-1", "x"})
            EXPECT_FALSE(parse_options({"--data-dir", "/d", flag, bad}, fake_env)) << flag << bad;
    EXPECT_FALSE(parse_options({"--data-dir", "/d", "--password-hash-slots", "-1"}, fake_env));
    EXPECT_NE(usage().find("--auth-address-limit"), std::string::npos);
}

TEST(Options, ExposedSchemas) {
    g_env.clear();
    EXPECT_EQ(parse_options({"--data-dir", "/d"}, fake_env)->db_schemas,
              (std::vector<std::string>{"public"}));
    g_env = {{"ORVANTA_DB_SCHEMAS", "public, extra"}};
    EXPECT_EQ(parse_options({"--data-dir", "/d"}, fake_env)->db_schemas,
              (std::vector<std::string>{"public", "extra"}));
    EXPECT_EQ(parse_options({"--data-dir", "/d", "--db-schemas", "extra"}, fake_env)->db_schemas,
              (std::vector<std::string>{"extra"}));
    g_env.clear();
    EXPECT_FALSE(parse_options({"--data-dir", "/d", "--db-schemas", " , "}, fake_env));
    EXPECT_NE(usage().find("--db-schemas"), std::string::npos);
    EXPECT_NE(usage().find("ORVANTA_DB_SCHEMAS"), std::string::npos);
}
