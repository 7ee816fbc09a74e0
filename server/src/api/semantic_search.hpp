// POST /api/search/semantic: the query is embedded with the same model as the stored vectors,
// scored against the caller's vectors in memory (vector_cache.hpp) with the local engine's
// top-k scan, and the best matches above the threshold come back with their text. The ranked
// matches are cached per user for a few minutes (while the user's vectors stay unchanged) and
// every search is logged.
#pragma once

#include <boost/json.hpp>
#include <string>

#include "api/context.hpp"
#include "api/vector_cache.hpp"

namespace orvanta::api {

inline constexpr double k_default_match_threshold = 0.3;
inline constexpr int k_default_match_count = 10;
inline constexpr int k_max_match_count = 100;
inline constexpr std::size_t k_max_query_bytes = 2000;
/// How long an identical search takes its matches from semantic_search_cache.
inline constexpr int k_search_cache_seconds = 300;

struct SearchRequest {
    std::string query;
    std::string resource_type = "both";  // "both", "note" or "task"
    double match_threshold = k_default_match_threshold;
    int match_count = k_default_match_count;
};

Expected<SearchRequest, ApiError> parse_search_request(const boost::json::object& body);

struct ScoredId {
    std::string resource_type, id;
    float similarity = 0;
};

/// The best `count` rows of `vectors` (tasks, notes or both) for `query`, best first.
std::vector<ScoredId> score(const UserVectors& vectors, const std::vector<float>& query,
                            const std::string& resource_type, float threshold, std::size_t count);

Expected<boost::json::object, ApiError> semantic_search(ApiContext& ctx, const Caller& caller,
                                                        const boost::json::object& body);

}  // namespace orvanta::api
