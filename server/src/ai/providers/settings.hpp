// The deployment's own provider settings, read from the environment when the service starts:
// OPENAI_API_KEY, GOOGLE_API_KEY, ANTHROPIC_API_KEY (the keys that spend users' credits) and
// ORVANTA_*_BASE_URL to point a protocol at another server (a local runtime, a test fake).
#pragma once

#include <string>

namespace orvanta::ai::providers {

struct DeploymentSettings {
    std::string openai_key;
    std::string openai_base_url;
    std::string anthropic_key;
    std::string anthropic_base_url;
    std::string google_key;
    std::string gemini_base_url;
    /// Model name sent to the OpenAI-compatible server instead of the catalogue's, for runtimes
    /// that serve other models (empty = the catalogue's name).
    std::string openai_model_override;
    std::string transcription_model = "whisper-1";
    /// "openai" to embed with the OpenAI-compatible server; anything else uses the local engine.
    std::string embedding_provider;
    std::string embedding_model = "text-embedding-3-small";
    /// True when an OpenAI-compatible server without a key was configured on purpose
    /// (ORVANTA_OPENAI_NO_KEY=1): local runtimes that need no key still count as configured.
    bool openai_keyless = false;
};

/// Reads the variables above; `getenv_fn` is injected for tests.
DeploymentSettings settings_from_environment(const char* (*getenv_fn)(const char*));

}  // namespace orvanta::ai::providers
