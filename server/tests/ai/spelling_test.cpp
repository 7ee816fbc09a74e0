// Spelling correction with the installed Hunspell dictionaries.
#include "spelling.hpp"

#include <gtest/gtest.h>

namespace orvanta::ai::local {
namespace {

// Function-local static, so the dictionaries load once on first call and every test below shares
// the same read-only checker; C++ makes that first initialisation thread-safe.
const spell_checker& checker() {
    static const spell_checker instance;  // loading the dictionaries takes a moment
    return instance;
}

TEST(SpellChecker, CorrectsWordsKeepingCaseAndPunctuation) {
    struct row {
        const char* in;
        const char* out;
    };
    // Each row pairs a sentence with its expected correction. The rows cover restored accents,
    // misspellings next to " : " and " !" whose spacing must survive, a checklist prefix, a
    // doubled "le" reduced to one, and an English sentence.
    for (const auto& [in, out] : std::initializer_list<row>{
             {"La reunion est demain.", "La réunion est demain."},
             {"Reunion : le budjet, vite !", "Réunion : le budget, vite !"},
             {"- [ ] envoier le devsi au reponsable", "- [ ] envoyer le devis au responsable"},
             {"Nous préparons le le budget de l'équipe.", "Nous préparons le budget de l'équipe."},
             {"We have a meeting tomorow.", "We have a meeting tomorrow."},
         }) {
        EXPECT_EQ(checker().correct(in).text, out) << in;
    }
}

// Inline code, URLs, an unknown capitalised name, fenced code, an e-mail address, acronyms, and
// elided or hyphenated words must pass through byte for byte, with no correction reported.
TEST(SpellChecker, LeavesProtectedTextAlone) {
    for (const char* text : {
             "Voir `cofnig_vaelur` et https://exmple.org/reunoin pour Durandd.",
             "```\nlet reunoin = 1;\n```",
             "Écrire à jean.dupon@exmple.fr au sujet de l'API REST v2 et du SDK.",
             "Nous nous voyons aujourd'hui, c'est-à-dire vendredi.",
         }) {
        auto r = checker().correct(text);
        EXPECT_EQ(r.text, text);
        EXPECT_TRUE(r.corrections.empty()) << text;
    }
}

TEST(SpellChecker, ReportsEachCorrection) {
    auto r = checker().correct("Le rendez-vous avec le fourniseur.");
    ASSERT_EQ(r.corrections.size(), 1u);
    EXPECT_EQ(r.corrections[0].original, "fourniseur");
    EXPECT_EQ(r.corrections[0].replacement, "fournisseur");
    // The offset counts from the start of the input. "Le rendez-vous avec le " is 23 characters,
    // so the misspelled word begins at 23. The hyphenated "rendez-vous" before it is not flagged.
    EXPECT_EQ(r.corrections[0].offset, 23u);
    EXPECT_THROW(spell_checker("/nonexistent"), std::runtime_error);
}

}  // namespace
}  // namespace orvanta::ai::local
