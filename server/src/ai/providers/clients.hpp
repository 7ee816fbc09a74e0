// Clients of the three provider protocols: OpenAI-compatible (chat completions, embeddings,
// audio transcriptions; any server that speaks it, local runtimes included), Anthropic
// messages and Gemini generateContent. Each call is one blocking request with no retry.
#pragma once

#include <string>
#include <vector>

#include "ai/providers/http_client.hpp"
#include "ai/providers/provider.hpp"

namespace orvanta::ai::providers {

namespace openai {
inline constexpr const char* k_default_base_url = "https://api.openai.com/v1";
ProviderResult<ChatAnswer> chat(const Endpoint& at, const ChatRequest& request);
ProviderResult<EmbeddingAnswer> embed(const Endpoint& at, const std::string& model,
                                      const std::vector<std::string>& inputs);
/// `audio` holds the recorded file; the answer keeps the provider's timed segments.
ProviderResult<Transcript> transcribe(const Endpoint& at, const std::string& model,
                                      const FilePart& audio);
}  // namespace openai

namespace anthropic {
inline constexpr const char* k_default_base_url = "https://api.anthropic.com";
inline constexpr const char* k_api_version = "2023-06-01";
ProviderResult<ChatAnswer> chat(const Endpoint& at, const ChatRequest& request);
}  // namespace anthropic

namespace gemini {
inline constexpr const char* k_default_base_url = "https://generativelanguage.googleapis.com";
ProviderResult<ChatAnswer> chat(const Endpoint& at, const ChatRequest& request);
}  // namespace gemini

/// Maps a non-success HTTP answer to a ProviderError, reading the message from the provider's
/// error body ({error: {message}} for all three) when there is one.
ProviderError error_from_reply(const HttpReply& reply, std::string_view provider_name);

}  // namespace orvanta::ai::providers
