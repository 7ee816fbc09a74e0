// The request-side pieces of the endpoints that need no database: rate limiting, search
// request checks, scoring with type filter and threshold, cache keys.
#include <gtest/gtest.h>

#include "api/ai_endpoints.hpp"
#include "api/embedding_store.hpp"
#include "api/rate_limit.hpp"
#include "api/semantic_search.hpp"
#include "embedding.hpp"

namespace json = boost::json;
using namespace orvanta::api;

TEST(RateLimiter, BurstThenRefillPerUser) {
    // The timings below show a capacity of 3 and a refill of 1 per second. take returns nothing
    // when a request is allowed, and the wait in seconds when it is refused.
    RateLimiter limiter(3, 1.0);
    // Time is passed in explicitly, so the test never reads the clock.
    auto t0 = RateLimiter::clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(limiter.take("a", t0)) << i;
    auto wait = limiter.take("a", t0);
    ASSERT_TRUE(wait);
    EXPECT_EQ(*wait, 1);
    EXPECT_FALSE(limiter.take("b", t0));  // another user has their own bucket
    // After 1.1 s, 1.1 tokens have come back: one is taken, leaving 0.1.
    EXPECT_FALSE(limiter.take("a", t0 + std::chrono::milliseconds(1100)));
    // At 1.2 s only 0.1 more has accrued, 0.2 in all. That is under one token, so the request is
    // refused.
    EXPECT_TRUE(limiter.take("a", t0 + std::chrono::milliseconds(1200)));
    // A long pause refills only up to the capacity.
    auto later = t0 + std::chrono::seconds(100);
    // 100 s would refill 100 tokens, but the bucket holds at most 3.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(limiter.take("a", later)) << i;
    EXPECT_TRUE(limiter.take("a", later));
}

TEST(SearchRequest, DefaultsAndRefusals) {
    auto ok = parse_search_request(json::parse(R"({"query":"budget"})").as_object());
    ASSERT_TRUE(ok);
    // Omitted fields take their defaults: type "both", plus the default threshold and count.
    EXPECT_EQ(ok->resource_type, "both");
    EXPECT_EQ(ok->match_threshold, k_default_match_threshold);
    EXPECT_EQ(ok->match_count, k_default_match_count);

    auto big = parse_search_request(
        json::parse(R"({"query":"x","resourceType":"note","matchThreshold":0.7,"matchCount":1000})")
            .as_object());
    ASSERT_TRUE(big);
    // A count above the maximum is clamped, not refused.
    EXPECT_EQ(big->match_count, k_max_match_count);
    EXPECT_EQ(big->resource_type, "note");

    // Each body is refused with status 400. The cases are no query, a blank or non-string query,
    // an unknown type, a threshold above 1 or not a number, and a count of zero or not whole.
    for (const char* bad :
         {R"({})", R"({"query":"   "})", R"({"query":3})", R"({"query":"x","resourceType":"file"})",
          R"({"query":"x","matchThreshold":1.5})", R"({"query":"x","matchThreshold":"high"})",
          R"({"query":"x","matchCount":0})", R"({"query":"x","matchCount":2.5})"}) {
        auto r = parse_search_request(json::parse(bad).as_object());
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error().status, 400) << bad;
    }
}

TEST(SearchScoring, FiltersByTypeThresholdAndCount) {
    using orvanta::ai::local::embed;
    UserVectors v;
    v.dimension = orvanta::ai::local::k_embedding_dimension;
    // Appends one embedded row to a set, keeping matrix rows and ids in step by index.
    auto add = [&](VectorSet& set, const std::string& id, const std::string& text) {
        auto e = embed(text);
        set.matrix.insert(set.matrix.end(), e.begin(), e.end());
        set.ids.push_back(id);
    };
    add(v.notes, "n-budget", "Réunion budget trimestriel avec la direction financière");
    add(v.notes, "n-cat", "Acheter des croquettes pour le chat");
    add(v.tasks, "t-budget", "Préparer le budget du trimestre");
    auto q = embed("réunion budget trimestriel");

    // A threshold of -1 keeps every row, since cosine never falls below it. Results come back from
    // both sets, highest similarity first.
    auto both = score(v, q, "both", -1.0f, 10);
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both[0].id, "n-budget");
    for (std::size_t i = 1; i < both.size(); ++i)
        EXPECT_GE(both[i - 1].similarity, both[i].similarity);
    EXPECT_EQ(both.back().id, "n-cat");

    auto tasks = score(v, q, "task", -1.0f, 10);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].resource_type, "task");

    // Placed halfway between the second and third scores, the cut drops only the last result.
    float cut = (both[1].similarity + both[2].similarity) / 2;
    EXPECT_EQ(score(v, q, "both", cut, 10).size(), 2u);
    EXPECT_EQ(score(v, q, "both", -1.0f, 1).size(), 1u);
    // A query whose length differs from the stored dimension gives no results rather than a score.
    EXPECT_TRUE(score(v, std::vector<float>(7, 0.1f), "both", 0.0f, 10).empty());  // wrong size
}

TEST(AnswerCacheKey, DependsOnEndpointModelAndRequest) {
    auto body = json::parse(R"({"taskTitle":"a","taskDescription":"b"})").as_object();
    auto other = json::parse(R"({"taskTitle":"a","taskDescription":"c"})").as_object();
    auto k = answer_cache_key("generate-subtasks", "gpt-4o", body);
    // The key has 64 characters and is the same for equal inputs. It changes with the endpoint,
    // the model or any request field.
    EXPECT_EQ(k.size(), 64u);
    EXPECT_EQ(k, answer_cache_key("generate-subtasks", "gpt-4o", body));
    EXPECT_NE(k, answer_cache_key("suggest-prompts", "gpt-4o", body));
    EXPECT_NE(k, answer_cache_key("generate-subtasks", "orvanta-local", body));
    EXPECT_NE(k, answer_cache_key("generate-subtasks", "gpt-4o", other));
}

TEST(VectorText, ArrayLiteralRoundTripsFloats) {
    // Whole values print without a decimal part, and others with enough digits to round-trip a
    // float, so 0.1f prints as 0.100000001. An empty vector gives "{}".
    EXPECT_EQ(sql::array_literal({1.0f, -0.5f, 0.1f}), "{1,-0.5,0.100000001}");
    EXPECT_EQ(sql::array_literal({}), "{}");
}
