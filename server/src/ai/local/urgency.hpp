// Urgency reading for task text: priority values, urgency and low-priority phrases, and dates
// written in French or English ("demain", "vendredi", "12/03", "3 avril", "2025-04-03", "dans 3
// jours"), resolved against a given day so results are reproducible.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::ai::local {

using date = std::chrono::year_month_day;

enum class priority { low, medium, high };

/// "low", "medium", "high".
std::string_view to_string(priority p);
std::optional<priority> parse_priority(std::string_view text);

/// Parses "YYYY-MM-DD" (a longer ISO timestamp is cut to its day).
std::optional<date> parse_iso_date(std::string_view text);

/// Whole days from `from` to `to` (negative when `to` is earlier).
int days_between(date from, date to);

struct urgency_signals {
    std::vector<std::string> urgent_terms;   // as written in the text, e.g. "urgent", "ASAP"
    std::vector<std::string> relaxed_terms;  // e.g. "plus tard", "si possible"
    std::optional<date> due;                 // the earliest date mentioned
    std::string due_phrase;                  // how that date was written
};

/// Finds urgency words and dates in `text`; `today` resolves relative dates.
urgency_signals read_urgency(std::string_view text, date today);

/// The priority the signals call for: high for urgency words or a date within a day, low for
/// relaxed wording without date pressure, medium for a date within a week; nothing otherwise.
std::optional<priority> priority_from_signals(const urgency_signals& signals, date today);

}  // namespace orvanta::ai::local
