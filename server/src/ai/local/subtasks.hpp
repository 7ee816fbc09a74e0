// Sub-task generation and prompt suggestions composed from a task's own words: enumerations in
// its title or description become one sub-task each (with the title's verb), sequences ("puis")
// keep their order, and a task with no enumeration is cut into work phases that fit its verb.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanta::ai::local {

struct generated_subtask {
    std::string title;
    std::string description;
};

struct prompt_suggestion {
    std::string title;
    std::string category;  // "implementation", "testing", "documentation" or "optimization"
    std::string prompt;
};

/// Sub-tasks (in French) for a task; empty when the title holds no word.
std::vector<generated_subtask> generate_subtasks(std::string_view title,
                                                 std::string_view description);

/// Prompts (in French) a developer can paste into an assistant, one per category, naming the
/// task's parts; empty when the title holds no word.
std::vector<prompt_suggestion> suggest_prompts(std::string_view title,
                                               std::string_view description);

}  // namespace orvanta::ai::local
