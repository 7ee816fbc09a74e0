// Extractive summaries: chosen sentences are the note's own, in order, within the length limit.
#include "summarize.hpp"

#include <gtest/gtest.h>

namespace orvanta::ai::local {
namespace {

// The note mixes a heading, on-topic sentences about the budget, off-topic chatter, a fenced block
// that repeats "budget" and a bullet line. This lets the tests tell which kinds of line the
// summary may pick.
constexpr std::string_view k_note =
    "# Réunion budget T3\n"
    "La réunion sur le budget du troisième trimestre a réuni toute l'équipe finance.\n"
    "Il faisait beau ce matin.\n"
    "Le budget marketing dépasse de 12 % le budget prévu pour le trimestre.\n"
    "Nous avons pris un café avant de commencer.\n"
    "L'équipe finance propose de réduire le budget des salons pour respecter le trimestre.\n"
    "```\nbudget budget budget budget\n```\n"
    "- Prochaine réunion budget : le 3 octobre.\n";

TEST(Summarize, KeepsTopicalSentencesVerbatimAndInOrder) {
    // The query is capitalised while the note writes "budget" in lower case, so the topical
    // sentences are only picked if matching ignores case.
    auto s = summarize(k_note, "Budget", {.max_length = 400, .max_sentences = 3});
    EXPECT_EQ(s.sentence_indices.size(), 3u);
    // Sorted indices mean the chosen sentences appear in the note's order, whatever their scores.
    EXPECT_TRUE(std::is_sorted(s.sentence_indices.begin(), s.sentence_indices.end()));
    EXPECT_NE(s.text.find("La réunion sur le budget du troisième trimestre"), std::string::npos)
        << s.text;
    // Indices skip the heading, so 0 is the opening sentence and 1 is the weather remark.
    for (std::size_t i : s.sentence_indices) EXPECT_NE(i, 1u) << "the weather sentence";
    EXPECT_NE(s.text.find("Prochaine réunion budget : le 3 octobre."), std::string::npos);
    // Off-topic chatter and code are never picked.
    EXPECT_EQ(s.text.find("café"), std::string::npos);
    EXPECT_EQ(s.text.find("beau"), std::string::npos);
    EXPECT_EQ(s.text.find("budget budget"), std::string::npos);
}

TEST(Summarize, RespectsTheLengthLimit) {
    for (std::size_t limit : {60u, 120u, 200u, 1000u}) {
        // With an empty query, sentences are still chosen. The result's byte size must never
        // exceed the limit, even at 60.
        auto s = summarize(k_note, "", {.max_length = limit, .max_sentences = 10});
        EXPECT_LE(s.text.size(), limit) << limit;
        EXPECT_FALSE(s.text.empty()) << limit;
    }
    // Even when no whole sentence fits, the best one is cut at a word boundary.
    auto tiny = summarize(k_note, "", {.max_length = 30});
    EXPECT_TRUE(tiny.text.ends_with("…")) << tiny.text;
}

TEST(Summarize, SkipsNearDuplicatesAndHandlesEmptyText) {
    // The first two sentences differ only in their final mark, so the second is dropped as a near
    // duplicate. The kept sentences are joined by one space.
    auto s = summarize(
        "Le budget du trimestre est validé. Le budget du trimestre est validé ! "
        "Les salons du trimestre sont annulés faute de budget.",
        "", {.max_length = 500});
    EXPECT_EQ(
        s.text,
        "Le budget du trimestre est validé. Les salons du trimestre sont annulés faute de budget.");
    EXPECT_TRUE(summarize("", "").text.empty());
    // A note holding only a heading and a code block has no sentence to offer, so the summary is
    // empty.
    EXPECT_TRUE(summarize("# Titre seul\n\n```\ncode\n```", "").text.empty());
}

}  // namespace
}  // namespace orvanta::ai::local
