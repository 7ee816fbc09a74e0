// Folding, tokenising, sentence splitting and language guessing of the local AI engine.
#include "text.hpp"

#include <gtest/gtest.h>

namespace orvanta::ai::local {
namespace {

TEST(Fold, LowerCasesAndStripsFrenchAccents) {
    struct row {
        const char* in;
        const char* out;
    };
    // Rows cover accents, capitals and "À", the œ ligature becoming "oe", the typographic
    // apostrophe becoming ASCII, ß becoming "ss", and non-Latin script passed through unchanged.
    for (auto [in, out] : std::initializer_list<row>{
             {"Réunion", "reunion"},
             {"ÉQUIPE À L'ŒUVRE", "equipe a l'oeuvre"},
             {"Noël, maïs, garçon, déjà", "noel, mais, garcon, deja"},
             {"l’équipe", "l'equipe"},
             {"Straße", "strasse"},
             {"日本 ok", "日本 ok"},
         }) {
        EXPECT_EQ(fold(in), out) << in;
    }
}

TEST(Tokens, KeepsInnerJoinersAndCutsElisions) {
    // Tokens are folded. The apostrophe inside "aujourd'hui" and the hyphen in "rendez-vous" stay,
    // the elided "l'" is removed, and a lone dash or punctuation gives no token.
    EXPECT_EQ(tokens("Aujourd'hui, l'équipe prépare le rendez-vous - vite !"),
              (std::vector<std::string>{"aujourd'hui", "equipe", "prepare", "le", "rendez-vous",
                                        "vite"}));
    // content_tokens also drops short function words such as "la", "du" and "de".
    EXPECT_EQ(content_tokens("La réunion du budget de l'équipe"),
              (std::vector<std::string>{"reunion", "budget", "equipe"}));
}

TEST(SplitSentences, CutsAtTerminatorsAndLinesButNotAbbreviations) {
    // The result holds views into the input, so the input must outlive them. "M." is not treated
    // as an end but a newline is, a blank line gives nothing, and "…" ends a sentence.
    auto s = split_sentences(
        "Bonjour M. Dupont. Le budget est prêt ! Et ensuite ?\nListe sans point\n\nFin… ok");
    EXPECT_EQ(s, (std::vector<std::string_view>{"Bonjour M. Dupont.", "Le budget est prêt !",
                                                "Et ensuite ?", "Liste sans point", "Fin…", "ok"}));
    // A dot between digits does not split.
    EXPECT_EQ(split_sentences("Version 3.5 livrée."),
              (std::vector<std::string_view>{"Version 3.5 livrée."}));
}

TEST(DetectLanguage, TellsFrenchFromEnglish) {
    EXPECT_EQ(detect_language("Nous devons préparer le budget pour la réunion"), language::fr);
    EXPECT_EQ(detect_language("We need to prepare the budget for the meeting"), language::en);
    // Empty text falls back to French.
    EXPECT_EQ(detect_language(""), language::fr);
}

TEST(CaseHelpers, ChangeOnlyTheFirstLetter) {
    EXPECT_EQ(capitalize_first("étudier le dossier"), "Étudier le dossier");
    EXPECT_EQ(lower_first("Préparer la démo"), "préparer la démo");
    // An all-caps first word is left as is.
    EXPECT_EQ(lower_first("API publique"), "API publique");
    // With a limit of 14, "un texte beaucoup" is already 17 characters, so the cut falls at the
    // earlier word boundary and an ellipsis is appended. Text within the limit is returned
    // untouched.
    EXPECT_EQ(shorten("un texte beaucoup trop long", 14), "un texte…");
    EXPECT_EQ(shorten("court", 14), "court");
}

}  // namespace
}  // namespace orvanta::ai::local
