// The parsed query language of the REST protocol as plain data: select items, filters and
// logic trees, ordering and paging. Produced by query_parser, checked by plan/, turned into SQL
// by sql/. Names here are still unchecked client input.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace orvanta::rest {

struct SelectItem {
    bool star = false;
    std::string column;
    std::string alias;  // empty = the column's own name
    std::string cast;   // empty = none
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
    bool descending = false;
    std::optional<bool> nulls_first;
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
};

const char* op_name(Op op);

}  // namespace orvanta::rest
