// Sub-tasks and prompt suggestions composed from the task's own words.
#include "subtasks.hpp"

#include <gtest/gtest.h>

namespace orvanta::ai::local {
namespace {

// Keeps only the titles, so table rows can compare whole lists in order.
std::vector<std::string> titles(std::string_view title, std::string_view description) {
    std::vector<std::string> out;
    for (const auto& s : generate_subtasks(title, description)) out.push_back(s.title);
    return out;
}

// Each row expects one sub-task per enumerated item, plus a closing "Vérifier l'ensemble" entry.
// When the items are noun phrases with articles, the title's verb is repeated before each one.
// When they follow "avec" without articles, the title up to "avec" is kept and each item follows a
// colon. A bullet list in the description is used instead of the title; its items are capitalised,
// and the check then names the whole title.
TEST(GenerateSubtasks, SplitsEnumerationsWithTheTitleVerb) {
    struct row {
        const char* title;
        const char* description;
        std::vector<std::string> expected;
    };
    for (const auto& [title, description, expected] : std::initializer_list<row>{
             {"Créer la page d'accueil, le formulaire de contact et le blog",
              "",
              {"Créer la page d'accueil", "Créer le formulaire de contact", "Créer le blog",
               "Vérifier l'ensemble : la page d'accueil, le formulaire de contact et le blog"}},
             {"Organiser le séminaire avec traiteur, salle et transport",
              "",
              {"Organiser le séminaire : traiteur", "Organiser le séminaire : salle",
               "Organiser le séminaire : transport", "Vérifier l'ensemble : le séminaire"}},
             {"Lancement produit",
              "- Réserver la salle\n- Envoyer les invitations\n- presse locale",
              {"Réserver la salle", "Envoyer les invitations", "Presse locale",
               "Vérifier l'ensemble : Lancement produit"}},
         }) {
        EXPECT_EQ(titles(title, description), expected) << title;
    }
}

// Steps joined by ", puis" or "puis" keep their written order. Three steps plus the closing check
// give four sub-tasks, and the second step's first letter is capitalised.
TEST(GenerateSubtasks, KeepsSequencesInOrderAndSaysSo) {
    auto subs = generate_subtasks(
        "Migrer la base",
        "Exporter les données, puis importer dans PostgreSQL puis vérifier les comptes");
    ASSERT_EQ(subs.size(), 4u);
    EXPECT_EQ(subs[0].title, "Exporter les données");
    EXPECT_EQ(subs[1].title, "Importer dans PostgreSQL");
    EXPECT_EQ(subs[2].title, "Vérifier les comptes");
    // Each step's description states its position and names the step it follows: here, step 2 of
    // 3, after the export.
    EXPECT_NE(subs[1].description.find("Étape 2 sur 3"), std::string::npos);
    EXPECT_NE(subs[1].description.find("À faire après : Exporter les données"), std::string::npos);
}

// With no enumeration in the title or description, the phases depend on the title's verb.
// "Développer" gives four phases and "Rédiger" gives three. A title that starts with no verb gets
// three generic phases that quote it in « ».
TEST(GenerateSubtasks, FallsBackToPhasesThatFitTheVerb) {
    struct row {
        const char* title;
        std::vector<std::string> expected;
    };
    for (const auto& [title, expected] : std::initializer_list<row>{
             {"Développer l'API de paiement",
              {"Concevoir l'API de paiement", "Implémenter l'API de paiement",
               "Tester l'API de paiement", "Déployer l'API de paiement"}},
             {"Rédiger le rapport annuel",
              {"Rassembler les sources pour le rapport annuel", "Rédiger le rapport annuel",
               "Relire le rapport annuel"}},
             {"Budget 2025",
              {"Préparer « Budget 2025 »", "Réaliser « Budget 2025 »", "Vérifier « Budget 2025 »"}},
         }) {
        EXPECT_EQ(titles(title, "Pour le client Durand."), expected) << title;
    }
    // The task's own description is carried into the fallback phase's description.
    auto first = generate_subtasks("Budget 2025", "Pour le client Durand.").front();
    EXPECT_NE(first.description.find("Pour le client Durand."), std::string::npos)
        << first.description;
    // A title of only spaces yields no sub-tasks, not generic phases.
    EXPECT_TRUE(generate_subtasks("  ", "").empty());
}

// Four prompts come back in a fixed category order. Every one quotes the full title in guillemets,
// and the implementation prompt also names the enumerated parts and the description.
TEST(SuggestPrompts, OnePerCategoryNamingTheTaskAndItsParts) {
    auto prompts = suggest_prompts("Créer le panier, le paiement et la facturation",
                                   "Boutique en ligne Stripe");
    ASSERT_EQ(prompts.size(), 4u);
    std::vector<std::string> categories;
    for (const auto& p : prompts) {
        categories.push_back(p.category);
        EXPECT_NE(p.prompt.find("« Créer le panier, le paiement et la facturation »"),
                  std::string::npos)
            << p.prompt;
    }
    EXPECT_EQ(categories, (std::vector<std::string>{"implementation", "testing", "documentation",
                                                    "optimization"}));
    EXPECT_NE(prompts[0].prompt.find("le panier, le paiement et la facturation"),
              std::string::npos);
    EXPECT_NE(prompts[0].prompt.find("Boutique en ligne Stripe"), std::string::npos);
    // With neither a title nor a description there is nothing to name, so no prompts are made.
    EXPECT_TRUE(suggest_prompts("", "").empty());
}

TEST(GenerateSubtasks, NamesTheTaskKeywordsVerbatim) {
    // Long enough that the words cannot sit in a short-string buffer that survives by luck.
    auto subtasks = generate_subtasks("Migrer la facturation trimestrielle vers PostgreSQL",
                                      "Les exports actuels de facturation restent la référence.");
    ASSERT_FALSE(subtasks.empty());
    const std::string& text = subtasks[0].description;
    // The keyword list must appear verbatim with "facturation" first; that word occurs in both the
    // title and the description.
    EXPECT_NE(text.find("Mots-clés : facturation, "), std::string::npos) << text;
    EXPECT_EQ(text.find('\0'), std::string::npos);
}

}  // namespace
}  // namespace orvanta::ai::local
