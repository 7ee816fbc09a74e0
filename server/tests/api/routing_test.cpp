// Who pays and which engine answers: the route plan for each combination of preference, keys,
// credits and fallback, plus the catalogue's cost estimate.
#include <gtest/gtest.h>

#include "api/model_catalog.hpp"
#include "api/routing.hpp"

using namespace orvanta::api;

namespace {
std::vector<std::string> describe(const std::vector<Route>& routes) {
    std::vector<std::string> out;
    for (const auto& r : routes) {
        const char* payer = r.payer == Payer::user_key     ? "user"
                            : r.payer == Payer::deployment ? "deployment"
                                                           : "local";
        out.push_back(r.model_id() + "/" + payer);
    }
    return out;
}
}  // namespace

TEST(RoutePlan, CoversKeysCreditsAndFallback) {
    struct Case {
        const char* name;
        RoutingInput in;
        std::vector<std::string> expected;
    };
    KeyRing none;
    KeyRing deployment_openai;
    deployment_openai.openai.deployment_key = "sk-deploy";
    KeyRing user_claude_deploy_openai = deployment_openai;
    user_claude_deploy_openai.anthropic.user_key = "sk-ant-user";
    KeyRing keyless;
    keyless.openai.deployment_keyless = true;

    std::vector<Case> cases = {
        {"no key anywhere: local engine", {"", true, 10, none}, {"orvanta-local/local"}},
        {"no key, fallback off: still local", {"gpt-4o", false, 10, none}, {"orvanta-local/local"}},
        {"deployment key with credits",
         {"gpt-4o", true, 3, deployment_openai},
         {"gpt-4o/deployment", "orvanta-local/local"}},
        {"deployment key without credits falls to local",
         {"gpt-4o", true, 0, deployment_openai},
         {"orvanta-local/local"}},
        {"deployment key, no credits, no fallback: refused",
         {"gpt-4o", false, 0, deployment_openai},
         {}},
        {"user key wins over credits",
         {"claude-3-opus", true, 0, user_claude_deploy_openai},
         {"claude-3-opus/user", "orvanta-local/local"}},
        {"fallback to the other provider's cheapest model",
         {"claude-3-sonnet", true, 5, user_claude_deploy_openai},
         {"claude-3-sonnet/user", "gpt-3.5-turbo/deployment", "orvanta-local/local"}},
        {"fallback off keeps only the preferred",
         {"claude-3-sonnet", false, 5, user_claude_deploy_openai},
         {"claude-3-sonnet/user"}},
        {"unknown preference means the default model",
         {"no-such-model", true, 1, deployment_openai},
         {"gpt-4-turbo/deployment", "orvanta-local/local"}},
        {"keyless local runtime counts as configured",
         {"gpt-4o", false, 2, keyless},
         {"gpt-4o/deployment"}},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(plan_routes(c.in)), c.expected) << c.name;
}

TEST(ModelCatalogue, PricesAndLookup) {
    EXPECT_EQ(model_catalogue().size(), 8u);
    EXPECT_EQ(find_model("claude-3-haiku").provider, "anthropic");
    EXPECT_EQ(find_model("").id, "gpt-4-turbo");
    // 2,000 tokens of gpt-4-turbo at $0.01 per 1K: $0.02, in euros.
    EXPECT_NEAR(estimated_cost_eur(find_model("gpt-4-turbo"), 2000), 0.02 * k_eur_per_usd, 1e-9);
    EXPECT_EQ(estimated_cost_eur(find_model("gemini-flash"), 0), 0.0);
}
