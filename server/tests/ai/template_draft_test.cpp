// Template drafting from a category skeleton and the user's description.
#include "template_draft.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace orvanta::ai::local {
namespace {

// True when any drafted task has exactly this title; order and position do not matter.
bool has_task(const template_draft& d, std::string_view title) {
    return std::any_of(d.structure.tasks.begin(), d.structure.tasks.end(),
                       [&](auto& t) { return t.title == title; });
}

TEST(DraftTemplate, FillsTheSkeletonFromTheDescription) {
    // The request is built positionally: description, category, complexity, then an optional
    // duration, left unset here.
    auto d = draft_template(
        {"Je veux créer un site web e-commerce avec panier, paiement Stripe, et backoffice admin.",
         "custom", "", std::nullopt});
    // "custom" does not pin the category: the description's words move it to "web", with a medium
    // estimate of 30.
    EXPECT_EQ(d.category, "web");
    EXPECT_EQ(d.name, "Site web e-commerce");
    EXPECT_EQ(d.complexity_estimate, "medium");
    EXPECT_EQ(d.duration_estimate, 30);
    // Each comma-separated feature becomes a "Développer : …" task, kept beside the web skeleton's
    // own tasks.
    for (auto title :
         {"Développer : panier", "Développer : paiement Stripe", "Développer : backoffice admin",
          "Recueillir les besoins", "Déployer en production"}) {
        EXPECT_TRUE(has_task(d, title)) << title;
    }
    EXPECT_EQ(d.structure.folders.size(), 3u);
    EXPECT_EQ(d.structure.folders[0].name, "Conception");
    ASSERT_FALSE(d.structure.notes.empty());
    // The first note lists the features as "- " bullets, and each feature also gets a checklist
    // line such as "Panier livré et vérifié".
    EXPECT_NE(d.structure.notes[0].content.find("- paiement Stripe"), std::string::npos);
    EXPECT_NE(std::find(d.structure.checklist.begin(), d.structure.checklist.end(),
                        "Panier livré et vérifié"),
              d.structure.checklist.end());
    // Tags come from the description's words in order: site, web, e-commerce, then the first
    // features.
    EXPECT_EQ(d.tags,
              (std::vector<std::string>{"site", "web", "e-commerce", "panier", "paiement"}));
}

TEST(DraftTemplate, HonoursTheChosenCategoryComplexityAndDuration) {
    struct row {
        const char* description;
        const char* category;
        const char* complexity;
        std::optional<int> duration;
        const char* want_category;
        const char* want_complexity;
        int want_duration;
        const char* want_task;
    };
    // An event description moves "custom" to "event". An explicit category, complexity and
    // duration are kept as given. A description matching no category stays "custom", with the
    // generic skeleton, simple complexity and 14.
    for (const auto& r : std::initializer_list<row>{
             {"Organiser un séminaire d'équipe à Lyon", "custom", "", std::nullopt, "event",
              "simple", 14, "Réserver le lieu"},
             {"Lancer une campagne SEO", "marketing", "complex", 45, "marketing", "complex", 45,
              "Analyser la concurrence"},
             {"Rénover la cuisine", "custom", "", std::nullopt, "custom", "simple", 14,
              "Définir les objectifs"},
         }) {
        auto d = draft_template({r.description, r.category, r.complexity, r.duration});
        EXPECT_EQ(d.category, r.want_category) << r.description;
        EXPECT_EQ(d.complexity_estimate, r.want_complexity) << r.description;
        EXPECT_EQ(d.duration_estimate, r.want_duration) << r.description;
        EXPECT_TRUE(has_task(d, r.want_task)) << r.description;
    }
    // A simple project keeps only each phase's core tasks.
    auto simple = draft_template({"Site vitrine", "web", "simple", 10});
    auto complex = draft_template({"Site vitrine", "web", "complex", 10});
    // The same description at "complex" yields more tasks than at "simple"; the architecture
    // choice is one of the tasks that simple drops.
    EXPECT_LT(simple.structure.tasks.size(), complex.structure.tasks.size());
    EXPECT_FALSE(has_task(simple, "Choisir l'architecture technique"));
}

}  // namespace
}  // namespace orvanta::ai::local
