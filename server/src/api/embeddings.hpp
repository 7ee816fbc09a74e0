// The /api/embeddings/ endpoints (generate, process, queue-all, stats) and the embedder they
// share with semantic search: the deployment's OpenAI-compatible embedding model when one is
// configured, else the local engine's hashed n-gram embeddings.
#pragma once

#include <boost/json.hpp>
#include <string>
#include <vector>

#include "api/context.hpp"

namespace orvanta::api {

/// Items embedded per /api/embeddings/process call.
inline constexpr int k_embedding_batch = 10;

struct Embeddings {
    std::vector<std::vector<float>> vectors;
    int tokens = 0;
};

/// The model name stored with vectors made by the configured embedder.
std::string embedding_model(const ApiContext& ctx);
Expected<Embeddings, ApiError> embed_texts(const ApiContext& ctx,
                                           const std::vector<std::string>& texts);

/// POST: queue one resource ({resourceType, resourceId}) and embed it at once.
Expected<boost::json::object, ApiError> embeddings_generate(ApiContext& ctx, const Caller& caller,
                                                            const boost::json::object& body);
/// GET generate: {pending}.
Expected<boost::json::object, ApiError> embeddings_pending(ApiContext& ctx, const Caller& caller);
/// POST process: one batch of the caller's queue → {processed, failed}.
Expected<boost::json::object, ApiError> embeddings_process(ApiContext& ctx, const Caller& caller);
Expected<boost::json::object, ApiError> embeddings_queue_all(ApiContext& ctx, const Caller& caller);
Expected<boost::json::object, ApiError> embeddings_stats(ApiContext& ctx, const Caller& caller);

}  // namespace orvanta::api
