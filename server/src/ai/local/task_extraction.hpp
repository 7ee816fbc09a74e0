// Rule-based task extraction from note text and voice transcriptions: open check-list items,
// "TODO"/"À faire" lines, list items under a task heading or starting with an action verb, and
// sentences that state an obligation ("il faut…", "je dois…", "we need to…"). Priorities come from
// urgency words and dates in the same line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "urgency.hpp"

namespace orvanta::ai::local {

struct extracted_task {
    std::string title;
    std::string description;  // detail after ":" or "—", or empty
    priority level = priority::medium;
    std::optional<date> due;  // a date written in the line, resolved against `today`
};

/// Tasks found in `text`, in text order, without repeats; `today` resolves relative dates.
std::vector<extracted_task> extract_tasks(std::string_view text, date today);

/// True when the first word of `text` is an action verb (infinitive or imperative, fr or en).
bool starts_with_action_verb(std::string_view text);

}  // namespace orvanta::ai::local
