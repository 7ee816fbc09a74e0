// Which engine answers an AI request, in order of trial: the user's preferred model (paid by
// the user's own key, else by the deployment's key and one credit), then, with automatic
// fallback on, a model of each other provider that has a key, and finally the built-in local
// engine. Pure: the keys, preference and balance are passed in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "api/model_catalog.hpp"

namespace orvanta::api {

enum class Payer { user_key, deployment, local };

struct ProviderKeys {
    std::string user_key;             // decrypted for this request only
    std::string deployment_key;       // from the environment
    bool deployment_keyless = false;  // a keyless OpenAI-compatible server was configured
    bool has_deployment() const { return !deployment_key.empty() || deployment_keyless; }
};

struct KeyRing {
    ProviderKeys openai, anthropic, google;
    const ProviderKeys& of(std::string_view provider) const;
};

struct Route {
    const ModelInfo* model = nullptr;  // null for the local engine
    Payer payer = Payer::local;
    std::string key;
    std::string model_id() const {
        return model ? std::string(model->id) : std::string(k_local_model);
    }
    std::string provider() const { return model ? std::string(model->provider) : "local"; }
};

struct RoutingInput {
    std::string preference;  // profiles.ai_model_preference; empty = default model
    bool fallback = true;    // profiles.ai_fallback_enabled
    int credits = 0;         // profiles.ai_credits
    KeyRing keys;
};

/// The routes to try in order. Empty only when the preferred model can be paid for by nothing
/// but the deployment's key, the user has no credit left and fallback is off.
std::vector<Route> plan_routes(const RoutingInput& in);

}  // namespace orvanta::api
