// Row filters of postgres_changes subscriptions, in the client's syntax `column=op.value`
// (several joined by commas, all of which must hold): eq, neq, lt, lte, gt, gte, in.(a,b),
// is.null|true|false, each optionally negated with `not.`. Matched against a change's record.
#pragma once

#include <boost/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "util/expected.hpp"

namespace orvanta::realtime {

enum class FilterOp { eq, neq, lt, lte, gt, gte, in, is };

struct Condition {
    std::string column;
    FilterOp op = FilterOp::eq;
    bool negate = false;
    std::vector<std::string> values;  // one, except for `in`
};

/// Parses a filter; an empty text is no condition. The error says what is wrong.
Expected<std::vector<Condition>, std::string> parse_filter(std::string_view text);

/// True when `record` satisfies every condition. Comparisons follow SQL: numbers compare as
/// numbers, text as text, and a null value satisfies nothing but `is.null`.
bool matches(const std::vector<Condition>& conditions, const boost::json::object& record);

}  // namespace orvanta::realtime
