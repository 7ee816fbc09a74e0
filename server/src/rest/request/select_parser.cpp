// The select list: columns with aliases, casts and JSON paths, aggregates, and embedded
// resources (`alias:rel!hint!inner(...)`, `...rel(...)`) parsed recursively.
#include <set>

#include "rest/request/query_parser.hpp"
#include "rest/request/tokens.hpp"

namespace orvanta::rest {
namespace {

/// A position in one select item or order term, read left to right.
class Cursor {
  public:
    // Parses a select list into SelectItem values. parse_select splits the text at top-level
    // commas, and parse_item reads each trimmed part left to right with a Cursor, which is an
    // index into a string_view. A part becomes a star, a column with an optional JSON path, cast
    // and aggregate, a bare count(), or an embed. For an embed, parse_embed reads the hints and
    // the parenthesised body, then calls parse_select again on that body. The first error stops
    // parsing and is returned.
    explicit Cursor(std::string_view s) : m_s(s) {}
    bool done() const { return m_i >= m_s.size(); }
    bool starts(std::string_view p) const { return m_s.substr(m_i).rfind(p, 0) == 0; }
    bool eat(std::string_view p) {
        if (!starts(p)) return false;
        m_i += p.size();
        return true;
    }
    std::size_t pos() const { return m_i; }
    void reset(std::size_t i) { m_i = i; }
    std::string_view rest() const { return m_s.substr(m_i); }

    /// A bare or quoted name; empty when there is none or it is invalid.
    std::string name() {
        std::size_t j = m_i;
        // A quoted name ends at the next unescaped quote; if it never closes, the cursor stays put
        // and the result is empty.
        if (starts("\"")) {
            for (++j; j < m_s.size() && m_s[j] != '"'; ++j)
                if (m_s[j] == '\\') ++j;
            if (j >= m_s.size()) return {};
            auto token = m_s.substr(m_i, j + 1 - m_i);
            m_i = j + 1;
            // The cursor has already moved past the quotes, even when column_name rejects the
            // text.
            return column_name(token);
        }
        while (j < m_s.size() && is_name_char(static_cast<unsigned char>(m_s[j]))) ++j;
        auto token = m_s.substr(m_i, j - m_i);
        m_i = j;
        // The cursor moves past the run even when is_name rejects it, for example when it is over
        // 63 bytes.
        return is_name(token) ? std::string(token) : std::string();
    }

    /// A JSON key or array index (`-1` counts from the end).
    std::string key() {
        std::size_t j = m_i;
        // One leading '-' allows indexes such as -1. An empty key or a lone '-' is returned as is,
        // and json_path rejects it.
        if (j < m_s.size() && m_s[j] == '-') ++j;
        while (j < m_s.size() && is_name_char(static_cast<unsigned char>(m_s[j]))) ++j;
        auto token = m_s.substr(m_i, j - m_i);
        m_i = j;
        return std::string(token);
    }

    /// A cast's type name: letters, digits, `_`, spaces and `[]`.
    std::string type() {
        std::size_t j = m_i;
        while (j < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[j])) ||
                                  m_s[j] == '_' || m_s[j] == ' ' || m_s[j] == '[' || m_s[j] == ']'))
            ++j;
        auto token = m_s.substr(m_i, j - m_i);
        m_i = j;
        return std::string(trim(token));
    }

    /// The text inside the parentheses that start here; nullopt when they do not close.
    std::optional<std::string_view> parenthesised() {
        if (!starts("(")) return std::nullopt;
        // Depth counts from this '(' itself, so in '(a(b),c)x' the body is 'a(b),c' and the cursor
        // stops before 'x'. Parentheses inside double quotes do not count.
        int depth = 0;
        bool quoted = false;
        for (std::size_t j = m_i; j < m_s.size(); ++j) {
            char c = m_s[j];
            if (quoted) {
                if (c == '\\')
                    ++j;
                else if (c == '"')
                    quoted = false;
            } else if (c == '"') {
                quoted = true;
            } else if (c == '(') {
                ++depth;
            } else if (c == ')' && --depth == 0) {
                auto inner = m_s.substr(m_i + 1, j - m_i - 1);
                m_i = j + 1;
                return inner;
            }
        }
        return std::nullopt;
    }

  private:
    std::string_view m_s;
    std::size_t m_i = 0;
};

Expected<std::vector<JsonStep>, ApiError> json_path(Cursor& c) {
    std::vector<JsonStep> path;
    while (c.starts("->")) {
        JsonStep step;
        // '->>' is tried first because '->' is its prefix: 'data->a->>b' gives step a as JSON,
        // then step b as text.
        step.as_text = c.eat("->>");
        if (!step.as_text) c.eat("->");
        step.key = c.key();
        if (step.key.empty() || step.key == "-")
            return unexpected(parse_error("Invalid JSON path", std::string(c.rest())));
        path.push_back(std::move(step));
    }
    return path;
}

Expected<std::string, ApiError> cast_after(Cursor& c) {
    // A missing '::' is not an error; the empty string means no cast.
    if (!c.eat("::")) return std::string();
    std::string type = c.type();
    if (type.empty()) return unexpected(parse_error("Invalid cast", std::string(c.rest())));
    return type;
}

Expected<SelectItem, ApiError> parse_embed(SelectItem item, std::string relation, bool spread,
                                           Cursor& c) {
    auto embed = std::make_shared<EmbedItem>();
    embed->relation = std::move(relation);
    embed->spread = spread;
    while (c.eat("!")) {
        std::string hint = c.name();
        // 'inner' and 'left' set the join kind, and a later one wins. Any other name is the hint,
        // and only one is allowed, so 'rel!a!b' fails at b.
        if (hint == "inner")
            embed->inner = true;
        else if (hint == "left")
            embed->inner = false;
        else if (!hint.empty() && embed->hint.empty())
            embed->hint = std::move(hint);
        else
            return unexpected(parse_error("Invalid embedding hint", std::string(c.rest())));
    }
    auto inner = c.parenthesised();
    // The parenthesised body is required and must end the item, so 'rel(a)x' fails.
    if (!inner || !c.done())
        return unexpected(
            parse_error("Embedded resources are written name(columns)", std::string(c.rest())));
    auto select = parse_select(*inner);
    if (!select) return unexpected(select.error());
    embed->select = std::move(*select);
    item.embed = std::move(embed);
    return item;
}

Expected<SelectItem, ApiError> parse_item(std::string_view part) {
    static const std::set<std::string> aggregates = {"count", "sum", "avg", "min", "max"};
    Cursor c(part);
    SelectItem item;
    bool spread = c.eat("...");
    if (!spread) {
        std::size_t start = c.pos();
        std::string alias = c.name();
        // A single ':' after a name marks an alias, while '::' starts a cast. With no alias the
        // cursor goes back, so the name is read again as the column.
        if (!alias.empty() && c.starts(":") && !c.starts("::")) {
            c.eat(":");
            // A quoted alias that is not also a valid bare name, such as one holding a space,
            // fails here.
            if (!is_name(alias)) return unexpected(parse_error("Invalid alias", alias));
            item.alias = std::move(alias);
        } else {
            c.reset(start);
        }
        if (c.eat("*")) {
            if (!item.alias.empty() || !c.done())
                return unexpected(parse_error("\"*\" takes no alias or cast", std::string(part)));
            item.star = true;
            return item;
        }
    }
    std::string name = c.name();
    if (name.empty()) return unexpected(parse_error("Invalid column name", std::string(part)));
    // 'count()' is the one aggregate written without a column, so its column stays empty.
    if (name == "count" && !spread && c.eat("()")) {
        item.aggregate = "count";
    } else if (c.starts("!") || c.starts("(")) {
        return parse_embed(std::move(item), std::move(name), spread, c);
    } else {
        if (spread) return unexpected(parse_error("Only embedded resources can be spread", name));
        item.column = std::move(name);
        auto path = json_path(c);
        if (!path) return unexpected(path.error());
        item.json_path = std::move(*path);
        auto cast = cast_after(c);
        if (!cast) return unexpected(cast.error());
        item.cast = std::move(*cast);
        // The aggregate comes after the path and the cast: 'price::numeric.sum()' gives column
        // price, cast numeric and aggregate sum. It must be one of the five listed and be followed
        // by '()'.
        if (c.eat(".")) {
            item.aggregate = c.name();
            if (!aggregates.count(item.aggregate) || !c.eat("()"))
                return unexpected(parse_error("Unknown aggregate", std::string(part)));
        }
    }
    // Aggregates may take a second cast on their result, e.g. 'count()::int'.
    if (!item.aggregate.empty()) {
        auto cast = cast_after(c);
        if (!cast) return unexpected(cast.error());
        item.aggregate_cast = std::move(*cast);
    }
    if (!c.done()) return unexpected(parse_error("Invalid select item", std::string(part)));
    return item;
}

}  // namespace

Expected<std::vector<SelectItem>, ApiError> parse_select(std::string_view text) {
    std::vector<SelectItem> items;
    if (trim(text).empty()) return items;
    auto parts = split_top(text);
    if (!parts) return unexpected(parts.error());
    for (auto raw : *parts) {
        // Parts are trimmed, so spaces around commas are fine, but an empty part as in 'a,,b'
        // fails as an invalid column name.
        auto item = parse_item(trim(raw));
        if (!item) return unexpected(item.error());
        items.push_back(std::move(*item));
    }
    return items;
}

Expected<std::pair<std::string, std::vector<JsonStep>>, ApiError> parse_field(
    std::string_view text) {
    Cursor c(trim(text));
    std::string column = c.name();
    if (column.empty()) return unexpected(parse_error("Invalid column name", std::string(text)));
    auto path = json_path(c);
    if (!path) return unexpected(path.error());
    if (!c.done()) return unexpected(parse_error("Invalid column name", std::string(text)));
    return std::make_pair(std::move(column), std::move(*path));
}

}  // namespace orvanta::rest
