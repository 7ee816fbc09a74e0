// The /api/ai/ endpoints: each request is routed to the preferred model, a fallback model or
// the built-in engine (routing.hpp), answered from the per-user answer cache when the same
// request was answered before, and counted (credits when the deployment pays, a cost row).
#pragma once

#include <boost/json.hpp>
#include <string>
#include <string_view>

#include "api/context.hpp"
#include "api/routing.hpp"

namespace orvanta::api {

/// "generate-subtasks", "suggest-prompts", "prioritize-tasks", "note-command",
/// "voice-analysis" or "generate-template" with the request body.
Expected<boost::json::object, ApiError> run_ai_endpoint(ApiContext& ctx, const Caller& caller,
                                                        std::string_view endpoint,
                                                        const boost::json::object& body);

/// GET /api/ai/stats: tokens and cache hits of the last 30 days, requests today.
Expected<boost::json::object, ApiError> ai_stats(ApiContext& ctx, const Caller& caller);

/// The key ring of a request: the user's own keys and the deployment's.
KeyRing key_ring(const ai::providers::DeploymentSettings& d, const std::string& user_openai,
                 const std::string& user_anthropic, const std::string& user_google);

/// Hex SHA-256 of endpoint, model and request, the answer cache's key.
std::string answer_cache_key(std::string_view endpoint, std::string_view model,
                             const boost::json::object& body);

}  // namespace orvanta::api
