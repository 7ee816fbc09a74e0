// Route planning for AI requests; see routing.hpp.
#include "api/routing.hpp"

namespace orvanta::api {
namespace {

// The model tried for a provider the user did not choose: its cheapest one.
const ModelInfo& fallback_model(std::string_view provider) {
    const ModelInfo* best = nullptr;
    for (const auto& m : model_catalogue())
        if (m.provider == provider &&
            (!best || m.input_price_usd_per_1k < best->input_price_usd_per_1k))
            best = &m;
    return *best;
}

std::optional<Route> paid_route(const ModelInfo& model, const ProviderKeys& keys, int credits) {
    if (!keys.user_key.empty()) return Route{&model, Payer::user_key, keys.user_key};
    if (keys.has_deployment() && credits > 0)
        return Route{&model, Payer::deployment, keys.deployment_key};
    return std::nullopt;
}

}  // namespace

const ProviderKeys& KeyRing::of(std::string_view provider) const {
    if (provider == "anthropic") return anthropic;
    if (provider == "google") return google;
    return openai;
}

std::vector<Route> plan_routes(const RoutingInput& in) {
    std::vector<Route> routes;
    const ModelInfo& preferred = find_model(in.preference);
    const ProviderKeys& own = in.keys.of(preferred.provider);
    if (auto r = paid_route(preferred, own, in.credits)) routes.push_back(*r);
    if (in.fallback) {
        for (std::string_view provider : {"openai", "anthropic", "google"}) {
            if (provider == preferred.provider) continue;
            if (auto r = paid_route(fallback_model(provider), in.keys.of(provider), in.credits))
                routes.push_back(*r);
        }
        routes.push_back(Route{});
        return routes;
    }
    // Without fallback the local engine answers only when the chosen provider has no key at
    // all; a deployment key the user cannot pay for is a refusal, not a silent downgrade.
    if (routes.empty() && own.user_key.empty() && !own.has_deployment()) routes.push_back(Route{});
    return routes;
}

}  // namespace orvanta::api
