// SQL for filters and logic trees, JSON paths, order and paging.
#include "rest/sql/conditions.hpp"

#include "rest/sql/statement.hpp"

namespace orvanta::rest {
namespace {

// Turns parsed filters, logic trees, JSON paths, order terms and paging into SQL text. Filter
// values and JSON keys are bound through the shared Builder, so each appears only as a $n
// placeholder. conditions_sql walks a condition list, calling filter_sql for each Filter and
// itself for each nested LogicTree. filter_sql and order_sql build their columns through
// json_path_sql. Placeholders are numbered in the order of bind calls, which is the order in which
// this text is assembled.
const char* comparison(Op op) {
    switch (op) {
        case Op::eq:
            return "=";
        case Op::neq:
            return "<>";
        case Op::gt:
            return ">";
        case Op::gte:
            return ">=";
        case Op::lt:
            return "<";
        case Op::lte:
            return "<=";
        case Op::like:
            return "LIKE";
        case Op::ilike:
            return "ILIKE";
        case Op::match:
            return "~";
        case Op::imatch:
            return "~*";
        case Op::cs:
            return "@>";
        case Op::cd:
            return "<@";
        case Op::ov:
            return "&&";
        case Op::sl:
            return "<<";
        case Op::sr:
            return ">>";
        case Op::nxl:
            return "&>";
        case Op::nxr:
            return "&<";
        case Op::adj:
            return "-|-";
        case Op::isdistinct:
            return "IS DISTINCT FROM";
        default:
            return "=";
    }
}

std::string filter_sql(const Filter& f, const std::string& qual, Builder& b) {
    std::string col = json_path_sql(qual + "." + quote_ident(f.column), f.json_path, b);
    std::string expr;
    switch (f.op) {
        case Op::is: {
            static const std::pair<const char*, const char*> words[] = {{"null", "IS NULL"},
                                                                        {"not_null", "IS NOT NULL"},
                                                                        {"true", "IS TRUE"},
                                                                        {"false", "IS FALSE"},
                                                                        {"unknown", "IS UNKNOWN"}};
            for (auto [w, sql] : words)
                if (f.value == w) expr = col + " " + sql;
            break;
        }
        case Op::in:
            // The whole list is bound once as an array literal: in.(1,2) becomes col = ANY ($1).
            expr = col + " = ANY (" + b.bind(array_literal(f.list)) + ")";
            break;
        case Op::fts:
        case Op::plfts:
        case Op::phfts:
        case Op::wfts: {
            const char* fn = f.op == Op::fts     ? "to_tsquery"
                             : f.op == Op::plfts ? "plainto_tsquery"
                             : f.op == Op::phfts ? "phraseto_tsquery"
                                                 : "websearch_to_tsquery";
            std::string args;
            // The config is bound first, so its placeholder comes before the value's: with config
            // english, value cat and no earlier binds, this gives col @@ to_tsquery($1::regconfig,
            // $2).
            if (!f.fts_config.empty()) args = b.bind(f.fts_config) + "::regconfig, ";
            args += b.bind(f.value);
            expr = col + " @@ " + fn + "(" + args + ")";
            break;
        }
        default:
            // With a quantifier, the single bound value is compared through ANY or ALL, e.g. col >
            // ALL ($1).
            if (f.quantifier != Quantifier::none)
                expr = col + " " + comparison(f.op) +
                       (f.quantifier == Quantifier::any ? " ANY (" : " ALL (") + b.bind(f.value) +
                       ")";
            else
                expr = col + " " + comparison(f.op) + " " + b.bind(f.value);
    }
    // Negation wraps the whole expression, e.g. NOT (col = ANY ($1)).
    return f.negated ? "NOT (" + expr + ")" : expr;
}

}  // namespace

std::string conditions_sql(const std::vector<Condition>& conds, bool is_or, const std::string& qual,
                           Builder& b) {
    std::string out;
    for (const auto& c : conds) {
        if (!out.empty()) out += is_or ? " OR " : " AND ";
        if (auto f = std::get_if<Filter>(&c)) {
            out += filter_sql(*f, qual, b);
        } else {
            const auto& t = *std::get<std::shared_ptr<LogicTree>>(c);
            // An empty group gives the neutral value, false for or and true for and, so the
            // parentheses never close over nothing. Each nested group keeps its own parentheses,
            // which preserves precedence.
            std::string inner = t.children.empty() ? (t.is_or ? "false" : "true")
                                                   : conditions_sql(t.children, t.is_or, qual, b);
            out += (t.negated ? "NOT (" : "(") + inner + ")";
        }
    }
    return out;
}

std::string json_path_sql(std::string column, const std::vector<JsonStep>& path, Builder& b) {
    for (const auto& step : path) {
        // A key made only of digits and '-' is an array index bound as integer; any other key is
        // bound as text. So data->0->>name becomes data -> $1::integer ->> $2::text.
        bool index =
            !step.key.empty() && step.key.find_first_not_of("-0123456789") == std::string::npos;
        column +=
            (step.as_text ? " ->> " : " -> ") + b.bind(step.key) + (index ? "::integer" : "::text");
    }
    return column;
}

std::string order_sql(const std::vector<OrderTerm>& order, const std::string& qual, Builder& b) {
    std::string out;
    for (const auto& o : order) {
        out += out.empty() ? " ORDER BY " : ", ";
        out += json_path_sql(qual + "." + quote_ident(o.column), o.json_path, b) +
               (o.descending ? " DESC" : " ASC");
        // Without nulls_first, no NULLS clause is written and the database's default ordering of
        // nulls applies.
        if (o.nulls_first) out += *o.nulls_first ? " NULLS FIRST" : " NULLS LAST";
    }
    return out;
}

std::string paging_sql(std::optional<long> limit, std::optional<long> offset) {
    std::string out;
    // Limit and offset are numbers written into the text, not bound.
    if (limit) out += " LIMIT " + std::to_string(*limit);
    if (offset) out += " OFFSET " + std::to_string(*offset);
    return out;
}

}  // namespace orvanta::rest
