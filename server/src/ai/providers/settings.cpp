// Environment reading for the deployment's provider settings.
#include "ai/providers/settings.hpp"

#include "ai/providers/clients.hpp"

namespace orvanta::ai::providers {

DeploymentSettings settings_from_environment(const char* (*getenv_fn)(const char*)) {
    // An unset variable and an empty one both give fallback, so an empty assignment behaves like
    // none.
    auto get = [&](const char* name, std::string fallback = {}) {
        const char* v = getenv_fn(name);
        return v && *v ? std::string(v) : fallback;
    };
    DeploymentSettings s;
    s.openai_key = get("OPENAI_API_KEY");
    s.openai_base_url = get("ORVANTA_OPENAI_BASE_URL", openai::k_default_base_url);
    s.anthropic_key = get("ANTHROPIC_API_KEY");
    s.anthropic_base_url = get("ORVANTA_ANTHROPIC_BASE_URL", anthropic::k_default_base_url);
    s.google_key = get("GOOGLE_API_KEY");
    s.gemini_base_url = get("ORVANTA_GEMINI_BASE_URL", gemini::k_default_base_url);
    s.openai_model_override = get("ORVANTA_OPENAI_MODEL");
    // The struct's own defaults are the fallbacks, so "whisper-1" and "text-embedding-3-small"
    // apply unless set.
    s.transcription_model = get("ORVANTA_TRANSCRIPTION_MODEL", s.transcription_model);
    s.embedding_provider = get("ORVANTA_EMBEDDING_PROVIDER");
    s.embedding_model = get("ORVANTA_EMBEDDING_MODEL", s.embedding_model);
    // Only exactly "1" counts; any other value, such as "true", leaves keyless off.
    s.openai_keyless = get("ORVANTA_OPENAI_NO_KEY") == "1";
    return s;
}

}  // namespace orvanta::ai::providers
