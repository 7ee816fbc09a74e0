// Hashed n-gram text embeddings and cosine search: the local engine's stand-in for a neural
// embedding model. Texts are folded (lower case, no accents), cut into word unigrams, word bigrams
// and character 3- to 5-grams, hashed with a sign into a fixed number of buckets with sub-linear
// term frequency, then L2-normalised, so a dot product of two embeddings is their cosine.
#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace orvanta::ai::local {

inline constexpr std::size_t k_embedding_dimension = 384;

/// Name reported with embeddings made here, so stored vectors are never mixed with a provider's.
inline constexpr std::string_view k_embedding_model = "orvanta-local-hashed-ngrams-384";

/// The embedding of `text`: `dimension` floats, unit length (all zeros for text with no word).
std::vector<float> embed(std::string_view text, std::size_t dimension = k_embedding_dimension);

/// Cosine of the angle between `a` and `b` (same size); 0 when either is all zeros.
float cosine_similarity(std::span<const float> a, std::span<const float> b);

/// Dot product of two equally long vectors.
float dot(const float* a, const float* b, std::size_t n);

struct search_hit {
    std::size_t index = 0;  // row number in the searched matrix
    float score = 0;        // cosine similarity when rows and query are unit length
};

/// The `k` rows of `matrix` (row-major, `dimension` floats per row) with the highest dot product
/// with `query`, best first (ties by row order), keeping only scores >= `min_score` (no floor by
/// default). Rows made by `embed` are unit length, so scores are cosine similarities.
std::vector<search_hit> top_k(std::span<const float> matrix, std::size_t dimension,
                              std::span<const float> query, std::size_t k,
                              float min_score = -std::numeric_limits<float>::infinity());

}  // namespace orvanta::ai::local
