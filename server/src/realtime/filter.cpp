// Filter parsing and matching. A comma splits two conditions only where the next one starts
// (`name=op.`), so an unquoted value may still hold a comma, as the client allows.
#include "realtime/filter.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace orvanta::realtime {
namespace json = boost::json;

namespace {

// Bounds on one filter: it is parsed on an event-loop thread at join and matched against every
// change of its table, so its size and the work per change stay small. A column name is at
// most PostgreSQL's identifier length; an `in` list of a few hundred ids is the largest
// legitimate use.
constexpr std::size_t k_max_filter_bytes = 16 * 1024;
// split_conditions enforces this by refusing the split that would create the seventeenth part.
constexpr std::size_t k_max_conditions = 16;
// parse_list refuses an item once 256 have been collected, so a list of exactly 256 values is
// accepted.
constexpr std::size_t k_max_in_items = 256;
// parse_condition compares this with the position of the first '=', which equals the column's
// length.
constexpr std::size_t k_max_column_bytes = 63;

struct OpName {
    std::string_view name;
    FilterOp op;
};
// Each name is checked together with its following dot, so "in" never claims the prefix of a
// longer name such as "ins.".
constexpr std::array<OpName, 8> k_ops{{{"eq", FilterOp::eq},
                                       {"neq", FilterOp::neq},
                                       {"lt", FilterOp::lt},
                                       {"lte", FilterOp::lte},
                                       {"gt", FilterOp::gt},
                                       {"gte", FilterOp::gte},
                                       {"in", FilterOp::in},
                                       {"is", FilterOp::is}}};

/// `name=` then an optional `not.` and a known operator with its dot: where a condition starts.
/// The scan stops at the first character that cannot continue the name, so the scans from all
/// the commas of a filter cover each character at most once.
bool starts_condition(std::string_view rest) {
    auto is_head = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    };
    auto is_tail = [&](char c) { return is_head(c) || (c >= '0' && c <= '9'); };
    // Example: for "id=gt.3" the name scan stops at '=', "not." is optional, and "gt." matches.
    // For "b,c" the scan stops at ',' and returns false.
    if (rest.empty() || !is_head(rest.front())) return false;
    std::size_t i = 1;
    while (i < rest.size() && is_tail(rest[i])) ++i;
    if (i == rest.size() || rest[i] != '=') return false;
    rest.remove_prefix(i + 1);
    if (rest.starts_with("not.")) rest.remove_prefix(4);
    return std::any_of(k_ops.begin(), k_ops.end(), [&](const OpName& o) {
        return rest.starts_with(o.name) && rest.size() > o.name.size() &&
               rest[o.name.size()] == '.';
    });
}

/// Splits at top-level commas that begin a new condition.
Expected<std::vector<std::string_view>, std::string> split_conditions(std::string_view text) {
    std::vector<std::string_view> parts;
    std::size_t start = 0, depth = 0;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // quoted span.
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0 && starts_condition(text.substr(i + 1))) {
            if (parts.size() + 1 >= k_max_conditions)
                return unexpected("a filter holds at most " + std::to_string(k_max_conditions) +
                                  " conditions");
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

/// A value, quoted ("a\"b") or bare.
Expected<std::string, std::string> unquote(std::string_view v) {
    // A value that does not start with a quote is taken verbatim, including any inner quotes or
    // backslashes.
    if (v.empty() || v.front() != '"') return std::string(v);
    if (v.size() < 2 || v.back() != '"') return unexpected(std::string("unterminated quote"));
    std::string out;
    for (std::size_t i = 1; i + 1 < v.size(); ++i) {
        // A backslash is an escape only when a character other than the closing quote follows it;
        // a backslash just before the closing quote is kept literally.
        if (v[i] == '\\' && i + 2 < v.size()) ++i;
        out.push_back(v[i]);
    }
    return out;
}

/// The items of `(a,b,"c,d")`.
Expected<std::vector<std::string>, std::string> parse_list(std::string_view v) {
    if (v.size() < 2 || v.front() != '(' || v.back() != ')')
        return unexpected(std::string("in needs a list in parentheses"));
    v = v.substr(1, v.size() - 2);
    std::vector<std::string> items;
    std::size_t start = 0;
    bool quoted = false;
    // Running i one step past the end lets the last item be flushed in the same branch as a comma.
    // A quote anywhere in an item starts quoting, but only unquote decides whether the item is
    // well formed.
    for (std::size_t i = 0; i <= v.size(); ++i) {
        if (i < v.size() && quoted) {
            if (v[i] == '\\')
                ++i;
            else if (v[i] == '"')
                quoted = false;
            continue;
        }
        if (i < v.size() && v[i] == '"') quoted = true;
        if (i == v.size() || v[i] == ',') {
            if (items.size() == k_max_in_items)
                return unexpected("in takes at most " + std::to_string(k_max_in_items) + " values");
            auto item = unquote(v.substr(start, i - start));
            if (!item) return unexpected(item.error());
            items.push_back(std::move(*item));
            start = i + 1;
        }
    }
    if (quoted) return unexpected(std::string("unterminated quote"));
    return items;
}

Expected<Condition, std::string> parse_condition(std::string_view text) {
    // The column is everything before the first '=', so it may contain characters that
    // starts_condition would reject. Whether the name exists is checked by parse_subscription, not
    // here.
    auto eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return unexpected("filter \"" + std::string(text) + "\" is not column=operator.value");
    if (eq > k_max_column_bytes) return unexpected(std::string("filter column name too long"));
    Condition c;
    c.column = std::string(text.substr(0, eq));
    std::string_view rest = text.substr(eq + 1);
    if (rest.starts_with("not.")) {
        c.negate = true;
        rest.remove_prefix(4);
    }
    auto dot = rest.find('.');
    std::string_view op = rest.substr(0, dot);
    auto known = std::find_if(k_ops.begin(), k_ops.end(), [&](auto& o) { return o.name == op; });
    // The operator is the text before the first dot. Example: "not.gte.5" gives negate, gte and
    // value "5", while "foo.5" is refused as an unsupported operator "foo".
    if (dot == std::string_view::npos || known == k_ops.end())
        return unexpected("unsupported filter operator \"" + std::string(op) + "\"");
    c.op = known->op;
    std::string_view value = rest.substr(dot + 1);
    if (c.op == FilterOp::in) {
        auto items = parse_list(value);
        if (!items) return unexpected(items.error());
        c.values = std::move(*items);
    } else {
        auto v = unquote(value);
        if (!v) return unexpected(v.error());
        // These four words are compared after unquoting and case-sensitively, so "NULL" is
        // refused.
        if (c.op == FilterOp::is && *v != "null" && *v != "true" && *v != "false" &&
            *v != "unknown")
            return unexpected(std::string("is takes null, true, false or unknown"));
        c.values.push_back(std::move(*v));
    }
    return c;
}

std::optional<double> as_number(std::string_view s) {
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // Any unparsed trailing byte rejects the number, so "5px" is compared as text, not as 5.
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return d;
}

std::optional<double> as_number(const json::value& v) {
    if (v.is_int64()) return static_cast<double>(v.as_int64());
    if (v.is_uint64()) return static_cast<double>(v.as_uint64());
    if (v.is_double()) return v.as_double();
    return std::nullopt;
}

/// Three-way comparison of a non-null record value with a filter value.
int compare(const json::value& v, const std::string& s) {
    // Numbers compare numerically only when both sides parse. Example: 10 against "9" gives 1,
    // whereas comparing them as text would give -1.
    if (auto n = as_number(v)) {
        if (auto m = as_number(s)) return *n < *m ? -1 : (*n > *m ? 1 : 0);
    }
    std::string text;
    if (v.is_string())
        text = std::string(v.as_string());
    else if (v.is_bool())
        text = v.as_bool() ? "true" : "false";
    else
        text = json::serialize(v);
    // For a bool, "t" and "f" match by first letter. This path returns only 0 or 1, so lt and gt
    // against "t" or "f" never treat a bool as smaller.
    if (v.is_bool() && (s == "t" || s == "f")) return text.front() == s.front() ? 0 : 1;
    int r = text.compare(s);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

bool holds(const Condition& c, const json::object& record) {
    auto* field = record.if_contains(c.column);
    bool is_null = !field || field->is_null();
    if (c.op == FilterOp::is) {
        const auto& want = c.values.front();
        // "null" and "unknown" both test for null. "true" and "false" need an actual JSON bool, so
        // the string "true" in a text column does not satisfy is.true.
        if (want == "null" || want == "unknown") return is_null;
        return !is_null && field->is_bool() && field->as_bool() == (want == "true");
    }
    // Absent and null fields fail every comparison operator, following SQL's unknown.
    if (is_null) return false;
    switch (c.op) {
        case FilterOp::eq:
            return compare(*field, c.values.front()) == 0;
        case FilterOp::neq:
            return compare(*field, c.values.front()) != 0;
        case FilterOp::lt:
            return compare(*field, c.values.front()) < 0;
        case FilterOp::lte:
            return compare(*field, c.values.front()) <= 0;
        case FilterOp::gt:
            return compare(*field, c.values.front()) > 0;
        case FilterOp::gte:
            return compare(*field, c.values.front()) >= 0;
        case FilterOp::in:
            return std::any_of(c.values.begin(), c.values.end(),
                               [&](const std::string& s) { return compare(*field, s) == 0; });
        case FilterOp::is:
            break;
    }
    return false;
}

}  // namespace

Expected<std::vector<Condition>, std::string> parse_filter(std::string_view text) {
    std::vector<Condition> out;
    // The empty check comes first, so an empty filter is valid and yields no conditions.
    if (text.empty()) return out;
    if (text.size() > k_max_filter_bytes)
        return unexpected("a filter is at most " + std::to_string(k_max_filter_bytes) + " bytes");
    auto parts = split_conditions(text);
    if (!parts) return unexpected(parts.error());
    for (auto part : *parts) {
        auto c = parse_condition(part);
        if (!c) return unexpected(c.error());
        out.push_back(std::move(*c));
    }
    return out;
}

bool matches(const std::vector<Condition>& conditions, const json::object& record) {
    for (const auto& c : conditions) {
        // SQL's NOT of an unknown comparison is still unknown: a null only passes `is`.
        auto* field = record.if_contains(c.column);
        bool null_value = !field || field->is_null();
        bool ok = holds(c, record);
        // Only `is` flips freely under not. For the other operators a null value stays false: a
        // null column fails both neq.x and not.neq.x.
        if (c.negate) ok = c.op == FilterOp::is ? !ok : (!null_value && !ok);
        if (!ok) return false;
    }
    return true;
}

}  // namespace orvanta::realtime
