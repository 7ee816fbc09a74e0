// Task prioritisation without a model: each open task is scored from its deadline (a due date
// field or a date written in its text), urgency words, its status and its current priority; the
// answer gives a suggested priority, a rank and an explanation built from the reasons found.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "text.hpp"
#include "urgency.hpp"

namespace orvanta::ai::local {

struct task_to_rank {
    std::string id;
    std::string title;
    std::string description;
    std::string status;    // "todo", "in-progress" or "done"
    std::string priority;  // "low", "medium" or "high"
    std::optional<date> due_date;
};

struct ranked_task {
    std::string id;
    priority suggested_priority = priority::medium;
    int order = 0;  // 1 = do first
    std::string explanation;
};

struct prioritization {
    std::vector<ranked_task> prioritized_tasks;  // in order
    std::string overall_strategy;
};

/// Ranks `tasks` as of `today`; explanations are written in `lang` (French or English; when not
/// given, the language of the tasks' text).
prioritization prioritize_tasks(std::span<const task_to_rank> tasks, date today,
                                std::optional<language> lang = std::nullopt);

}  // namespace orvanta::ai::local
