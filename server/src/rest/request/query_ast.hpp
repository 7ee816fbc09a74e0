// The parsed query language of the REST protocol as plain data: select items, filters and
// logic trees, ordering and paging. Produced by query_parser, checked by plan/, turned into SQL
// by sql/. Names here are still unchecked client input.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvanta::rest {

struct EmbedItem;

/// One step of a JSON path: `->key` (json) or `->>key` (text); a key of digits is an index.
struct JsonStep {
    std::string key;
    bool as_text = false;
};

struct SelectItem {
    bool star = false;
    std::string column;                // empty with `count()`
    std::vector<JsonStep> json_path;   // col->a->>b
    std::string alias;                 // empty = the column's own name (or the path's last key)
    std::string cast;                  // empty = none
    std::string aggregate;             // count, sum, avg, min, max; empty = none
    std::string aggregate_cast;        // sum()::int
    std::shared_ptr<EmbedItem> embed;  // set for name(...) and ...name(...)
};

enum class Op {
    eq,
    neq,
    gt,
    gte,
    lt,
    lte,
    like,
    ilike,
    match,
    imatch,
    is,
    isdistinct,
    in,
    cs,
    cd,
    ov,
    sl,
    sr,
    nxl,
    nxr,
    adj,
    fts,
    plfts,
    phfts,
    wfts
};

enum class Quantifier { none, any, all };

struct Filter {
    std::string column;
    std::vector<JsonStep> json_path;  // data->a->>b: the filter applies to that value
    bool negated = false;
    Op op = Op::eq;
    Quantifier quantifier = Quantifier::none;  // like(any).{a,b}
    std::string value;                         // raw operand (for in: unused)
    std::vector<std::string> list;             // in.(a,b) items
    std::string fts_config;                    // fts(english).value
};

struct LogicTree;
using Condition = std::variant<Filter, std::shared_ptr<LogicTree>>;

struct LogicTree {
    bool is_or = false;
    bool negated = false;
    std::vector<Condition> children;
};

struct OrderTerm {
    std::string column;
    std::vector<JsonStep> json_path;
    bool descending = false;
    std::optional<bool> nulls_first;
};

struct EmbedJoin;  // how an embed joins its parent, found by the plan step

/// A related relation embedded in the select list: `alias:name!hint!inner(select)` or the
/// spread `...name(select)`.
struct EmbedItem {
    std::string relation;
    std::string hint;  // a foreign key name, one of its columns, or a join table
    bool inner = false;
    bool spread = false;
    std::vector<SelectItem> select;
    std::shared_ptr<EmbedJoin> join;  // null until planned
    /// `name=not.is.null` keeps the parent rows that have related rows, `name=is.null` those
    /// that have none.
    enum class Presence { any, present, absent } presence = Presence::any;
};

/// Filters, order and paging given for an embedded resource (`messages.order=id.desc`).
struct EmbedParams {
    std::vector<Condition> where;
    std::vector<OrderTerm> order;
    std::optional<long> limit;
    std::optional<long> offset;
};

struct Query {
    std::vector<SelectItem> select;  // empty = "*"
    std::vector<Condition> where;    // ANDed
    std::vector<OrderTerm> order;
    std::optional<long> limit;
    std::optional<long> offset;
    std::vector<std::string> on_conflict;
    std::vector<std::string> columns;                           // explicit insert columns
    std::vector<std::pair<std::string, std::string>> rpc_args;  // GET rpc arguments
    std::map<std::string, EmbedParams> embedded;  // by dotted path of embed names or aliases
};

const char* op_name(Op op);

}  // namespace orvanta::rest
