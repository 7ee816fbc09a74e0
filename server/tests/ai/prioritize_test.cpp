// Prioritisation of open tasks: ranks, suggested priorities and explanations from real reasons.
#include "prioritize.hpp"

#include <gtest/gtest.h>

namespace orvanta::ai::local {
namespace {

using namespace std::chrono;

// 12 March 2025 is a Wednesday, so "vendredi" is two days away and 9 March is three days overdue.
constexpr date k_today{year(2025), March, day(12)};

// Each sample carries one kind of signal: none, an overdue date, an urgency word, in-progress
// status with a weekday, or words that lower priority.
std::vector<task_to_rank> sample() {
    return {
        {"wiki", "Mettre à jour le wiki", "", "todo", "medium", std::nullopt},
        {"late", "Payer la facture", "", "todo", "low", date{year(2025), March, day(9)}},
        {"prod", "Corriger la prod", "Client bloqué, urgent", "todo", "medium", std::nullopt},
        {"demo", "Préparer la démo", "pour vendredi", "in-progress", "medium", std::nullopt},
        {"tidy", "Ranger les archives", "plus tard, pas urgent", "todo", "medium", std::nullopt},
    };
}

// Expected order: overdue first, the in-progress demo ahead of the urgent prod task, the plain
// wiki task next, and the lowered tidy task last. Each order equals its 1-based position.
TEST(PrioritizeTasks, OrdersByDeadlineUrgencyAndStatus) {
    auto tasks = sample();
    auto result = prioritize_tasks(tasks, k_today, language::fr);
    std::vector<std::string> ids;
    for (const auto& t : result.prioritized_tasks) ids.push_back(t.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"late", "demo", "prod", "wiki", "tidy"}));
    for (std::size_t i = 0; i < result.prioritized_tasks.size(); ++i) {
        EXPECT_EQ(result.prioritized_tasks[i].order, static_cast<int>(i) + 1);
    }
}

// Each task's suggested priority and the phrases its explanation must contain. The strategy line
// counts late and prod as raised and tidy as lowered.
TEST(PrioritizeTasks, SuggestsPrioritiesAndExplainsThem) {
    auto tasks = sample();
    auto result = prioritize_tasks(tasks, k_today, language::fr);
    struct row {
        const char* id;
        priority suggested;
        std::vector<std::string> mentions;
    };
    for (const auto& [id, suggested, mentions] : std::initializer_list<row>{
             {"late", priority::high, {"Échéance dépassée de 3 jours", "relevée de Basse à Haute"}},
             {"prod", priority::high, {"« urgent »", "relevée de Moyenne à Haute"}},
             {"demo",
              priority::medium,
              {"Échéance dans 2 jours (vendredi)", "déjà en cours", "Moyenne confirmée"}},
             {"tidy",
              priority::low,
              {"« plus tard »", "« pas urgent »", "abaissée de Moyenne à Basse"}},
             {"wiki", priority::medium, {"Aucune échéance ni mot d'urgence", "(Moyenne)"}},
         }) {
        auto it = std::find_if(result.prioritized_tasks.begin(), result.prioritized_tasks.end(),
                               [&](const auto& t) { return t.id == id; });
        ASSERT_NE(it, result.prioritized_tasks.end()) << id;
        EXPECT_EQ(it->suggested_priority, suggested) << id;
        for (const auto& m : mentions)
            EXPECT_NE(it->explanation.find(m), std::string::npos) << id << ": " << it->explanation;
    }
    EXPECT_NE(result.overall_strategy.find("Moteur local"), std::string::npos);
    EXPECT_NE(result.overall_strategy.find("2 priorité(s) relevée(s), 1 abaissée(s)"),
              std::string::npos)
        << result.overall_strategy;
}

TEST(PrioritizeTasks, WritesEnglishForEnglishTasksAndHandlesNone) {
    std::vector<task_to_rank> tasks = {
        {"a", "Fix the login bug", "it is critical for the release", "todo", "low", {}}};
    // Called without a language argument, English task text must yield an English explanation, and
    // "critical" raises Low to High.
    auto result = prioritize_tasks(tasks, k_today);
    ASSERT_EQ(result.prioritized_tasks.size(), 1u);
    EXPECT_NE(result.prioritized_tasks[0].explanation.find("Priority raised from Low to High"),
              std::string::npos)
        << result.prioritized_tasks[0].explanation;
    // An empty task list gives an empty ranking.
    EXPECT_TRUE(prioritize_tasks({}, k_today).prioritized_tasks.empty());
}

}  // namespace
}  // namespace orvanta::ai::local
