// The model table.
#include "api/model_catalog.hpp"

#include <array>
#include <cmath>

namespace orvanta::api {
namespace {

// The first entry is also the answer for any unknown id, so reordering the table changes which
// model users get by default.
constexpr std::array<ModelInfo, 8> k_models{{
    {"gpt-4-turbo", "openai", "gpt-4-turbo", 0.01},
    {"gpt-3.5-turbo", "openai", "gpt-3.5-turbo", 0.0005},
    {"gpt-4o", "openai", "gpt-4o", 0.005},
    {"claude-3-opus", "anthropic", "claude-3-opus-20240229", 0.015},
    {"claude-3-sonnet", "anthropic", "claude-3-sonnet-20240229", 0.003},
    {"claude-3-haiku", "anthropic", "claude-3-haiku-20240307", 0.00025},
    {"gemini-pro", "google", "gemini-1.5-pro", 0.000125},
    {"gemini-flash", "google", "gemini-1.5-flash", 0.000075},
}};

}  // namespace

std::span<const ModelInfo> model_catalogue() { return k_models; }

const ModelInfo& find_model(std::string_view id) {
    for (const auto& m : k_models)
        if (m.id == id) return m;
    // An unknown or empty id falls back to the first entry, which matches `k_default_model`.
    return k_models[0];
}

double estimated_cost_eur(const ModelInfo& model, int tokens) {
    // Example: 2000 tokens on gpt-4o give 2000 / 1000 × 0.005 × 0.92 = 0.0092 euros.
    double eur = tokens / 1000.0 * model.input_price_usd_per_1k * k_eur_per_usd;
    // Rounds to six decimals, that is, to the micro-euro.
    return std::round(eur * 1e6) / 1e6;
}

}  // namespace orvanta::api
