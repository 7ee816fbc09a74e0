// Which addresses a confirmation link may return to.
#include "auth/redirects.hpp"

#include <gtest/gtest.h>

using orvanta::auth::RedirectPolicy;

TEST(Redirects, AllowListOfOriginsAndPaths) {
    RedirectPolicy policy(
        {"http://127.0.0.1:54321", "orvanta://localhost", "https://app.example/orvanta/"},
        "http://127.0.0.1:54321");
    struct Case {
        std::string requested;
        std::optional<std::string> answer;
    };
    const std::string site = "http://127.0.0.1:54321";
    for (const auto& c : std::vector<Case>{
             {site + "/auth/callback", site + "/auth/callback"},
             // Normalised as a browser reads it.
             {site + "/auth/callback?next=%2Ftasks", site + "/auth/callback?next=/tasks"},
             {"orvanta://localhost/auth/callback", "orvanta://localhost/auth/callback"},
             {"https://APP.example/orvanta/auth/callback",
              "https://app.example/orvanta/auth/callback"},
             {"https://app.example/orvanta", "https://app.example/orvanta"},
             // Outside every prefix.
             {"https://app.example/orvanta-evil/x", std::nullopt},
             {"https://app.example/", std::nullopt},
             {"https://evil.example/auth/callback", std::nullopt},
             {"http://127.0.0.1:54322/auth/callback", std::nullopt},
             {"https://127.0.0.1:54321/auth/callback", std::nullopt},
             // The service's own protocol paths, however they are spelt.
             {site + "/storage/v1/object/sign/voice-notes/x.html", std::nullopt},
             {site + "/auth/v1/verify", std::nullopt},
             {site + "/rest/v1/notes", std::nullopt},
             {site + "/realtime/v1/websocket", std::nullopt},
             {site + "/auth/callback/../../storage/v1/object/x", std::nullopt},
             {site + "/auth/callback/../../storage/v1", std::nullopt},
             {site + "/auth/callback/%2e%2e/%2E%2E/storage/v1/object/x", std::nullopt},
             {site + "/%73torage/v1/object/x", std::nullopt},
             {site + "/storage%2Fv1/object/x", std::nullopt},
             // Not an absolute URL, or one with user information.
             {"/auth/callback", std::nullopt},
             {"http://user@127.0.0.1:54321/auth/callback", std::nullopt},
             {"http://127.0.0.1:54321\\@evil.example/", std::nullopt},
             {"javascript:alert(1)", std::nullopt},
             {"http://127.0.0.1:54321.evil.example/auth/callback", std::nullopt},
         })
        EXPECT_EQ(policy.check(c.requested), c.answer) << c.requested;
}
