// Query-string grammar of the REST protocol: select lists, filters and logic trees, order,
// paging. Anything outside the grammar is a PGRST100 error naming the offending part.
#include "rest/request/query_parser.hpp"

#include <charconv>
#include <map>

#include "rest/request/tokens.hpp"

namespace orvanta::rest {
namespace {

// Built once, on first use; op_name and parse_filter share it.
const std::map<std::string_view, Op>& operators() {
    static const std::map<std::string_view, Op> ops = {
        {"eq", Op::eq},         {"neq", Op::neq},     {"gt", Op::gt},
        {"gte", Op::gte},       {"lt", Op::lt},       {"lte", Op::lte},
        {"like", Op::like},     {"ilike", Op::ilike}, {"match", Op::match},
        {"imatch", Op::imatch}, {"is", Op::is},       {"isdistinct", Op::isdistinct},
        {"in", Op::in},         {"cs", Op::cs},       {"cd", Op::cd},
        {"ov", Op::ov},         {"sl", Op::sl},       {"sr", Op::sr},
        {"nxl", Op::nxl},       {"nxr", Op::nxr},     {"adj", Op::adj},
        {"fts", Op::fts},       {"plfts", Op::plfts}, {"phfts", Op::phfts},
        {"wfts", Op::wfts}};
    return ops;
}

bool is_fts(Op op) { return op == Op::fts || op == Op::plfts || op == Op::phfts || op == Op::wfts; }

// The whole text must be one non-negative decimal number. Empty text, a '+' sign, trailing
// characters or a value overflowing long are errors naming the parameter.
Expected<long, ApiError> parse_count(std::string_view name, std::string_view s) {
    long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0)
        return unexpected(
            parse_error("\"" + std::string(s) + "\" is not a valid " + std::string(name)));
    return v;
}

}  // namespace

// A linear reverse lookup. The keys are views of string literals, so data() is null-terminated. An
// Op with no entry gives "?".
const char* op_name(Op op) {
    for (const auto& [name, o] : operators())
        if (o == op) return name.data();
    return "?";
}

// Each top-level comma part is a column or JSON path followed by dot-separated modifiers, e.g.
// "age.desc.nullslast".
Expected<std::vector<OrderTerm>, ApiError> parse_order(std::string_view text) {
    std::vector<OrderTerm> terms;
    auto parts = split_top(text);
    if (!parts) return unexpected(parts.error());
    for (auto raw : *parts) {
        auto part = trim(raw);
        OrderTerm t;
        // The search for the first modifier dot starts at the last quote, so a quoted column name
        // may contain dots. Example: "\"a.b\".desc" has its last quote at 4, so the dot at 5
        // splits it into field "\"a.b\"" and modifier desc.
        std::size_t dot = part.rfind('"');
        dot = part.find('.', dot == std::string_view::npos ? 0 : dot);
        auto field = parse_field(part.substr(0, dot));
        if (!field) return unexpected(parse_error("Invalid order column", std::string(part)));
        t.column = std::move(field->first);
        t.json_path = std::move(field->second);
        // Modifiers are applied in order, so later ones override earlier ones: "id.asc.desc" ends
        // descending. A trailing dot gives an empty word and an "Invalid order modifier" error.
        while (dot != std::string_view::npos) {
            std::size_t next = part.find('.', dot + 1);
            auto word =
                part.substr(dot + 1, next == std::string_view::npos ? next : next - dot - 1);
            if (word == "asc")
                t.descending = false;
            else if (word == "desc")
                t.descending = true;
            else if (word == "nullsfirst")
                t.nulls_first = true;
            else if (word == "nullslast")
                t.nulls_first = false;
            else
                return unexpected(parse_error("Invalid order modifier", std::string(word)));
            dot = next;
        }
        terms.push_back(std::move(t));
    }
    return terms;
}

// The column is tried as a plain name, then as a JSON path (only if it contains "->"), then as a
// quoted name kept with its quotes.
Expected<Filter, ApiError> parse_filter(std::string column, std::string_view operand) {
    Filter f;
    f.column = column_name(column);
    if (f.column.empty() && column.find("->") != std::string::npos) {
        auto field = parse_field(column);
        if (!field) return unexpected(field.error());
        f.column = std::move(field->first);
        f.json_path = std::move(field->second);
    }
    if (f.column.empty() && !column.empty() && is_quoted_name(column)) f.column = column;
    if (f.column.empty()) return unexpected(parse_error("Invalid column name", column));
    // Only one leading "not." is taken; "not.not.eq.1" then fails because "not" is not an
    // operator.
    if (operand.rfind("not.", 0) == 0) {
        f.negated = true;
        operand.remove_prefix(4);
    }
    // The split is at the first dot, so the value may itself contain dots: "eq.1.5" gives op eq
    // and value "1.5".
    std::size_t dot = operand.find('.');
    if (dot == std::string_view::npos)
        return unexpected(
            parse_error("Filter needs an operator and a value", std::string(operand)));
    std::string_view op_text = operand.substr(0, dot);
    std::string_view value = operand.substr(dot + 1);
    std::string_view modifier;
    // A parenthesised suffix on the operator is a modifier. "fts(english)" sets the text search
    // configuration, "like(any)" sets a quantifier, and "eq()" leaves the modifier empty, so it is
    // ignored.
    if (auto paren = op_text.find('('); paren != std::string_view::npos) {
        if (op_text.back() != ')')
            return unexpected(parse_error("Invalid operator", std::string(op_text)));
        modifier = op_text.substr(paren + 1, op_text.size() - paren - 2);
        op_text = op_text.substr(0, paren);
    }
    auto it = operators().find(op_text);
    if (it == operators().end())
        return unexpected(parse_error("Unknown operator", std::string(op_text)));
    f.op = it->second;
    if (!modifier.empty()) {
        if (is_fts(f.op)) {
            if (!is_name(modifier))
                return unexpected(
                    parse_error("Invalid text search configuration", std::string(modifier)));
            f.fts_config = std::string(modifier);
        } else if (modifier == "any" || modifier == "all") {
            // Quantifiers are allowed only on comparison and pattern operators. The value must be
            // brace-wrapped and keeps its braces.
            if (f.op != Op::eq && f.op != Op::neq && f.op != Op::gt && f.op != Op::gte &&
                f.op != Op::lt && f.op != Op::lte && f.op != Op::like && f.op != Op::ilike &&
                f.op != Op::match && f.op != Op::imatch)
                return unexpected(
                    parse_error("Operator takes no quantifier", std::string(op_text)));
            f.quantifier = modifier == "any" ? Quantifier::any : Quantifier::all;
            if (value.size() < 2 || value.front() != '{' || value.back() != '}')
                return unexpected(
                    parse_error("Quantified operators take a {a,b} list", std::string(value)));
        } else {
            return unexpected(parse_error("Invalid operator modifier", std::string(modifier)));
        }
    }
    // The value is lowercased before the check, so "IS.NULL" and "is.null" both store "null".
    if (f.op == Op::is) {
        std::string v;
        for (char c : value)
            v.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (v != "null" && v != "not_null" && v != "true" && v != "false" && v != "unknown")
            return unexpected(
                parse_error("is takes null, not_null, true, false or unknown", std::string(value)));
        f.value = v;
        return f;
    }
    // "in.()" gives an empty list. Items are split at top-level commas, trimmed and unquoted, and
    // f.value stays empty.
    if (f.op == Op::in) {
        if (value.size() < 2 || value.front() != '(' || value.back() != ')')
            return unexpected(parse_error("in takes a parenthesised list", std::string(value)));
        auto inner = value.substr(1, value.size() - 2);
        if (!trim(inner).empty()) {
            auto items = split_top(inner);
            if (!items) return unexpected(items.error());
            for (auto item : *items) f.list.push_back(unquote(trim(item)));
        }
        return f;
    }
    f.value = std::string(value);
    // Every '*' becomes the SQL wildcard: "like.ab*" stores "ab%".
    if ((f.op == Op::like || f.op == Op::ilike))
        for (char& c : f.value)
            if (c == '*') c = '%';
    return f;
}

// The text must be wrapped in parentheses. Its top-level parts are either nested and(...) or
// or(...) trees, optionally prefixed with "not.", or column.operator.value filters.
Expected<std::shared_ptr<LogicTree>, ApiError> parse_logic(bool is_or, bool negated,
                                                           std::string_view text) {
    if (text.size() < 2 || text.front() != '(' || text.back() != ')')
        return unexpected(
            parse_error("Logic trees are written (a.eq.1,b.eq.2)", std::string(text)));
    auto tree = std::make_shared<LogicTree>();
    tree->is_or = is_or;
    tree->negated = negated;
    auto parts = split_top(text.substr(1, text.size() - 2));
    if (!parts) return unexpected(parts.error());
    for (auto raw : *parts) {
        auto part = trim(raw);
        bool neg = false;
        // "not." is stripped here only before a nested tree. A negated filter inside a tree is
        // written "a.not.eq.1"; "not.a.eq.1" would read "not" as the column and fail on operator
        // "a".
        if (part.rfind("not.", 0) == 0 &&
            (part.substr(4).rfind("and(", 0) == 0 || part.substr(4).rfind("or(", 0) == 0)) {
            neg = true;
            part.remove_prefix(4);
        }
        if (part.rfind("and(", 0) == 0 || part.rfind("or(", 0) == 0) {
            bool sub_or = part[0] == 'o';
            // Skipping "or" or "and" leaves the parenthesised text that the recursive call
            // expects.
            auto sub = parse_logic(sub_or, neg, part.substr(sub_or ? 2 : 3));
            if (!sub) return unexpected(sub.error());
            tree->children.emplace_back(std::move(*sub));
            continue;
        }
        auto dot = part.find('.');
        if (dot == std::string_view::npos)
            return unexpected(parse_error("Invalid logic tree element", std::string(part)));
        auto filter = parse_filter(std::string(part.substr(0, dot)), part.substr(dot + 1));
        if (!filter) return unexpected(filter.error());
        // Inside a tree the value is also unquoted, after parse_filter, so "(a.eq.\"x,y\")"
        // compares with x,y. The is and in operators are skipped because parse_filter already
        // normalized their values.
        if (filter->op != Op::in && filter->op != Op::is) filter->value = unquote(filter->value);
        tree->children.emplace_back(std::move(*filter));
    }
    return tree;
}

namespace {

/// `path.order`, `path.limit`, `path.offset`, `path.or`/`path.and` or `path.column` for the
/// embedded resource at `path` (names or aliases joined by dots).
Expected<bool, ApiError> parse_embedded_param(Query& q, const std::string& key,
                                              const std::string& value) {
    // The split is at the last dot: "messages.author.limit" gives path "messages.author" and
    // parameter "limit". The caller only passes keys containing a dot.
    auto dot = key.rfind('.');
    std::string path = key.substr(0, dot), last = key.substr(dot + 1);
    // The map entry is created before the value is checked; an invalid value fails the whole query
    // anyway.
    EmbedParams& e = q.embedded[path];
    if (last == "order") {
        auto o = parse_order(value);
        if (!o) return unexpected(o.error());
        e.order = std::move(*o);
    } else if (last == "limit" || last == "offset") {
        auto n = parse_count(last, value);
        if (!n) return unexpected(n.error());
        (last == "limit" ? e.limit : e.offset) = *n;
    } else if (last == "or" || last == "and") {
        auto tree = parse_logic(last == "or", false, value);
        if (!tree) return unexpected(tree.error());
        e.where.emplace_back(std::move(*tree));
    } else {
        auto f = parse_filter(last, value);
        if (!f) return unexpected(f.error());
        e.where.emplace_back(std::move(*f));
    }
    return true;
}

}  // namespace

// Pairs are handled in order. A repeated select, order, limit or offset replaces the earlier one,
// while filters and logic trees accumulate and are ANDed.
Expected<Query, ApiError> parse_query(const std::vector<std::pair<std::string, std::string>>& pairs,
                                      bool is_rpc_get) {
    Query q;
    for (const auto& [key, value] : pairs) {
        if (key == "select") {
            auto s = parse_select(value);
            if (!s) return unexpected(s.error());
            q.select = std::move(*s);
        } else if (key == "order") {
            auto o = parse_order(value);
            if (!o) return unexpected(o.error());
            q.order = std::move(*o);
        } else if (key == "limit") {
            auto n = parse_count("limit", value);
            if (!n) return unexpected(n.error());
            q.limit = *n;
        } else if (key == "offset") {
            auto n = parse_count("offset", value);
            if (!n) return unexpected(n.error());
            q.offset = *n;
        } else if (key == "on_conflict" || key == "columns") {
            auto parts = split_top(value);
            if (!parts) return unexpected(parts.error());
            auto& out = key == "columns" ? q.columns : q.on_conflict;
            for (auto p : *parts) {
                std::string name = column_name(trim(p));
                if (name.empty())
                    return unexpected(parse_error("Invalid column name", std::string(p)));
                out.push_back(std::move(name));
            }
        } else if (key == "or" || key == "and" || key == "not.or" || key == "not.and") {
            bool neg = key.rfind("not.", 0) == 0;
            // The last character separates or/not.or from and/not.and.
            auto tree = parse_logic(key.back() == 'r', neg, value);
            if (!tree) return unexpected(tree.error());
            q.where.emplace_back(std::move(*tree));
        } else if (key.find('.') != std::string::npos) {
            if (auto r = parse_embedded_param(q, key, value); !r) return unexpected(r.error());
        } else if (is_rpc_get && key.find("->") == std::string::npos) {
            if (!is_name(key)) return unexpected(parse_error("Invalid argument name", key));
            q.rpc_args.emplace_back(key, value);
        } else {
            auto f = parse_filter(key, value);
            if (!f) return unexpected(f.error());
            q.where.emplace_back(std::move(*f));
        }
    }
    return q;
}

}  // namespace orvanta::rest
