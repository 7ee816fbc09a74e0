// Rule-based task extraction from French and English notes.
#include "task_extraction.hpp"

#include <gtest/gtest.h>

namespace orvanta::ai::local {
namespace {

using namespace std::chrono;

constexpr date k_today{year(2025), March, day(12)};  // a Wednesday

// Titles only, in extraction order, with all dates resolved against the fixed day above.
std::vector<std::string> titles(std::string_view text) {
    std::vector<std::string> out;
    for (const auto& t : extract_tasks(text, k_today)) out.push_back(t.title);
    return out;
}

TEST(ExtractTasks, FindsTasksByEachRule) {
    struct row {
        const char* text;
        std::vector<std::string> expected;
    };
    for (const auto& [text, expected] : std::initializer_list<row>{
             {"- [ ] Envoyer le devis\n- [x] Appeler Paul\n[ ] relire le contrat",
              {"Envoyer le devis", "Relire le contrat"}},
             {"TODO: mettre à jour le wiki\nTODO corriger le bug 42\nÀ faire : réserver la salle",
              {"Mettre à jour le wiki", "Corriger le bug 42", "Réserver la salle"}},
             {"## Prochaines étapes\n- Budget marketing\n- Plan de com\n## Notes\n- Il pleuvait",
              {"Budget marketing", "Plan de com"}},
             {"À faire :\n1. Imprimer les badges\n2. Accueil des invités",
              {"Imprimer les badges", "Accueil des invités"}},
             {"Réunion d'équipe.\n- Préparer la démo\n- Le client était content\n- Vérifier les "
              "chiffres",
              {"Préparer la démo", "Vérifier les chiffres"}},
             {"Bilan positif. Il faut envoyer le compte rendu à Marie. Je dois relancer le "
              "fournisseur demain. "
              "N'oublie pas d'appeler le plombier.",
              {"Envoyer le compte rendu à Marie", "Relancer le fournisseur demain",
               "Appeler le plombier"}},
             {"We need to ship the release. Call the bank! Should we move?",
              {"Ship the release", "Call the bank!"}},
             {"```\n- [ ] pas une tâche\nTODO: non plus\n```\nTâche terminée hier.", {}},
             {"- [ ] Envoyer le devis\n- [ ] envoyer le devis", {"Envoyer le devis"}},
         }) {
        EXPECT_EQ(titles(text), expected) << text;
    }
}

TEST(ExtractTasks, ReadsPriorityDueDateAndDetail) {
    // Text after " : " becomes the description. "URGENT" gives high, "pas urgent" gives low, and a
    // task with no signal gets medium and no due date.
    auto tasks = extract_tasks(
        "- [ ] Corriger la prod : URGENT, client bloqué\n"
        "- [ ] Préparer la rétro vendredi\n"
        "- [ ] Ranger les archives, pas urgent\n"
        "- [ ] Mettre à jour la doc",
        k_today);
    ASSERT_EQ(tasks.size(), 4u);
    EXPECT_EQ(tasks[0].title, "Corriger la prod");
    EXPECT_EQ(tasks[0].description, "URGENT, client bloqué");
    EXPECT_EQ(tasks[0].level, priority::high);
    EXPECT_EQ(tasks[1].level, priority::medium);
    // "vendredi" resolves to the Friday two days after Wednesday 12 March, yet the priority stays
    // medium.
    EXPECT_EQ(tasks[1].due, (date{year(2025), March, day(14)}));
    EXPECT_EQ(tasks[2].level, priority::low);
    EXPECT_EQ(tasks[3].level, priority::medium);
    EXPECT_FALSE(tasks[3].due.has_value());
}

TEST(StartsWithActionVerb, AcceptsInfinitivesAndImperatives) {
    for (const char* yes :
         {"Appeler Paul", "appelez le client", "Vérifie le stock", "Envoie le mail", "Send it"}) {
        EXPECT_TRUE(starts_with_action_verb(yes)) << yes;
    }
    // Rejected inputs are a sentence whose subject comes first, a noun phrase, the empty string,
    // and text starting with spaces, so callers must trim first.
    for (const char* no : {"Le client appelle", "Premier trimestre", "", "  Appeler"}) {
        EXPECT_FALSE(starts_with_action_verb(no)) << no;
    }
}

}  // namespace
}  // namespace orvanta::ai::local
