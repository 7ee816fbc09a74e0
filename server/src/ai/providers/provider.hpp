// The shared vocabulary of the outgoing AI provider clients: what a chat, embedding or
// transcription call asks for, what it answers, and how it fails (so the endpoints can map a
// rejected key to 401 and a provider's rate limit to 429 with its retry delay).
#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "util/expected.hpp"

namespace orvanta::ai::providers {

/// Where a provider is reached and with which key; the base URL makes local runtimes that speak
/// the same protocol usable, and loopback fakes testable.
struct Endpoint {
    std::string base_url;
    std::string api_key;
    long timeout_seconds = 60;
};

struct ChatRequest {
    std::string model;  // the provider's own model name
    std::string system;
    std::string user;
    bool json_answer = true;  // ask for a JSON object when the provider supports it
    int max_tokens = 1500;
    double temperature = 0.3;
};

struct TokenUsage {
    int input_tokens = 0;
    int output_tokens = 0;
    int total() const { return input_tokens + output_tokens; }
};

struct ChatAnswer {
    std::string text;
    TokenUsage usage;
};

struct EmbeddingAnswer {
    std::vector<std::vector<float>> vectors;  // one per input, in input order
    TokenUsage usage;
};

struct Transcript {
    std::string text;
    std::string language;
    boost::json::array segments;  // {id, start, end, text}
};

struct ProviderError {
    enum class kind {
        unauthorized,  // the key was refused
        rate_limited,  // the provider asked us to slow down
        bad_request,   // the provider refused the request itself
        unavailable,   // network failure, 5xx, overload
        bad_answer     // a success status with a body we cannot read
    };
    kind what = kind::unavailable;
    int status = 0;  // the provider's HTTP status, 0 without one
    std::string message;
    std::optional<int> retry_after_seconds;
};

template <typename T>
using ProviderResult = Expected<T, ProviderError>;

}  // namespace orvanta::ai::providers
