// The AI model catalogue the profile screen offers: which provider serves each model, the name
// that provider knows it by, and its input price, from which tokensUsed becomes estimatedCost.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace orvanta::api {

struct ModelInfo {
    std::string_view id;              // as stored in profiles.ai_model_preference
    std::string_view provider;        // "openai", "anthropic" or "google"
    std::string_view provider_model;  // the name sent to the provider
    double input_price_usd_per_1k;
};

inline constexpr std::string_view k_default_model = "gpt-4-turbo";
/// Answers of the built-in engine are reported under this model name.
inline constexpr std::string_view k_local_model = "orvanta-local";
/// The catalogue prices are in US dollars; answers report euros.
inline constexpr double k_eur_per_usd = 0.92;

std::span<const ModelInfo> model_catalogue();
/// The model with this id, or the default model for an unknown or empty id.
const ModelInfo& find_model(std::string_view id);

/// Estimated cost in euros of `tokens` tokens. The catalogue gives one price per model (the
/// input price), so output tokens are counted at that price too.
double estimated_cost_eur(const ModelInfo& model, int tokens);

}  // namespace orvanta::api
