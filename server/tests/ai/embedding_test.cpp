// Hashed n-gram embeddings and top-k cosine search of the local engine.
#include "embedding.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace orvanta::ai::local {
namespace {

// Cosine similarity of the two texts' embeddings, used by every test below.
float similarity(std::string_view a, std::string_view b) {
    return cosine_similarity(embed(a), embed(b));
}

// The squared norm is summed in double and must be 1 within 1e-5. Empty text must give an all-zero
// vector of the requested dimension (here 64), and its similarity to any text must be exactly 0,
// not NaN.
TEST(Embed, UnitLengthFixedSizeAndDeterministic) {
    auto v = embed("Préparer la réunion du budget trimestriel");
    ASSERT_EQ(v.size(), k_embedding_dimension);
    double norm = 0;
    for (float x : v) norm += x * x;
    EXPECT_NEAR(norm, 1.0, 1e-5);
    EXPECT_EQ(v, embed("Préparer la réunion du budget trimestriel"));
    EXPECT_EQ(embed("", 64), std::vector<float>(64, 0.0f));
    EXPECT_EQ(similarity("", "budget"), 0.0f);
}

// Self-similarity must reach 1 for a short phrase, a long sentence and a single word.
TEST(Embed, IdenticalTextsHaveSimilarityOne) {
    for (const char* text :
         {"réunion budget trimestriel", "Arroser les tomates du potager", "budget"}) {
        EXPECT_NEAR(similarity(text, text), 1.0f, 1e-5) << text;
    }
    // Case and accents are folded away.
    EXPECT_NEAR(similarity("RÉUNION Budget", "reunion budget"), 1.0f, 1e-5);
}

// The margins are fixed: the related note scores above 0.5, the gardening note below 0.15, and the
// gap must exceed 0.4.
TEST(Embed, QueryIsCloserToTheRelatedNote) {
    const char* query = "réunion budget trimestriel";
    const char* related = "Compte rendu de la réunion du budget trimestriel de l'équipe";
    const char* gardening = "Penser à arroser les tomates et à tailler les rosiers du jardin";
    float near = similarity(query, related);
    float far = similarity(query, gardening);
    EXPECT_GT(near, 0.5f);
    EXPECT_LT(far, 0.15f);
    EXPECT_GT(near, far + 0.4f);
}

// Each pair differs by inflection, missing accents or a related verb form. The close text must
// beat the unrelated one by at least 0.2.
TEST(Embed, ToleratesInflectionsAndTypos) {
    struct row {
        const char* query;
        const char* close;
        const char* unrelated;
    };
    for (const auto& [query, close, unrelated] : std::initializer_list<row>{
             {"budget trimestrielle", "le budget trimestriel", "la recette du gâteau"},
             {"réunions d'équipe", "une reunion avec l'equipe", "changer les pneus de la voiture"},
             {"planification sprint", "planifier le prochain sprint", "acheter du pain"},
         }) {
        EXPECT_GT(similarity(query, close), similarity(query, unrelated) + 0.2f) << query;
    }
}

// top_k is compared with a brute-force ranking: the dot product of every row, stable-sorted by
// descending score.
TEST(TopK, MatchesBruteForceRanking) {
    constexpr std::size_t dim = 48;
    constexpr std::size_t rows = 500;
    // The fixed seed makes the matrix, and so the expected ranking, the same on every run.
    std::mt19937 rng(7);
    std::normal_distribution<float> normal;
    std::vector<float> matrix(rows * dim);
    for (float& x : matrix) x = normal(rng);
    // Duplicate a row so equal scores must come back in row order.
    std::copy_n(matrix.begin() + 10 * dim, dim, matrix.begin() + 300 * dim);
    // The query is row 10 itself, so rows 10 and 300 tie for the top score, and the stable sort
    // puts 10 first.
    std::vector<float> query(matrix.begin() + 10 * dim, matrix.begin() + 11 * dim);

    std::vector<search_hit> all;
    for (std::size_t r = 0; r < rows; ++r) {
        all.push_back({r, dot(matrix.data() + r * dim, query.data(), dim)});
    }
    std::stable_sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.score > b.score; });

    // k=800 exceeds the 500 rows, so exactly 500 hits are expected.
    for (std::size_t k : {1u, 2u, 10u, 499u, 500u, 800u}) {
        auto hits = top_k(matrix, dim, query, k);
        ASSERT_EQ(hits.size(), std::min<std::size_t>(k, rows)) << k;
        for (std::size_t i = 0; i < hits.size(); ++i) {
            EXPECT_EQ(hits[i].index, all[i].index) << "k=" << k << " i=" << i;
            EXPECT_FLOAT_EQ(hits[i].score, all[i].score);
        }
    }
    // With the 21st score as threshold, 21 hits are expected, so a score equal to the threshold is
    // kept.
    float threshold = all[20].score;
    auto above = top_k(matrix, dim, query, 100, threshold);
    EXPECT_EQ(above.size(), 21u);
    // k=0 gives nothing, and a query one element shorter than dim gives an empty result rather
    // than a failure.
    EXPECT_TRUE(top_k(matrix, dim, query, 0).empty());
    EXPECT_TRUE(top_k(matrix, dim, std::span(query).first(dim - 1), 5).empty());
}

TEST(TopK, FindsNotesByMeaning) {
    const std::vector<std::string> notes = {
        "Liste de courses : lait, pain, œufs",
        "Réunion du budget trimestriel avec l'équipe finance",
        "Arroser le jardin et tailler la haie",
        "Préparer la présentation du budget annuel",
    };
    std::vector<float> matrix;
    for (const auto& n : notes) {
        auto v = embed(n);
        matrix.insert(matrix.end(), v.begin(), v.end());
    }
    // With a minimum score of 0.1, the budget meeting note (index 1) must rank first and the
    // gardening note (index 2) must not appear at all.
    auto hits = top_k(matrix, k_embedding_dimension, embed("budget trimestriel réunion"), 2, 0.1f);
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].index, 1u);
    for (const auto& h : hits) EXPECT_NE(h.index, 2u);
}

}  // namespace
}  // namespace orvanta::ai::local
