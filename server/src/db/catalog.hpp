// The schema catalogue of schema public (tables, views, their columns and primary keys,
// functions and their arguments), read once at start-up after the migrations. Every identifier
// a client sends is checked against it before any SQL is built.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace orvanta::db {

struct ColumnInfo {
    std::string name;
    std::string type;  // format_type() text, e.g. "timestamp with time zone"
    bool nullable = true;
    bool has_default = false;
};

struct RelationInfo {
    std::string name;
    bool is_view = false;
    std::vector<ColumnInfo> columns;
    std::vector<std::string> primary_key;
    /// Functions taking this relation's row, read like columns (`row.name` in SQL).
    std::vector<std::string> computed_fields;
    const ColumnInfo* column(const std::string& name) const;
    bool has_computed_field(const std::string& name) const;
};

struct FunctionArg {
    std::string name;
    std::string type;
};

struct FunctionInfo {
    std::string name;
    std::vector<FunctionArg> args;  // input arguments in order
    int defaults = 0;               // trailing arguments with defaults
    bool returns_set = false;
    bool returns_composite = false;
    bool returns_void = false;
    char volatility = 'v';  // i, s, v
    /// The columns of each returned row (a table's row type or OUT/TABLE columns), named
    /// after the table when it returns one, so results can be selected, filtered and embed.
    RelationInfo result;
};

/// A foreign key `table(columns) -> ref_table(ref_columns)`, the ground of every embedding.
struct ForeignKey {
    std::string name;
    std::string table;
    std::vector<std::string> columns;
    std::string ref_table;
    std::vector<std::string> ref_columns;
    bool unique = false;  // the key's columns are unique in `table`: one row per referenced row
};

struct Catalog {
    std::map<std::string, RelationInfo> relations;
    std::map<std::string, std::vector<FunctionInfo>> functions;  // overloads by name
    std::vector<ForeignKey> foreign_keys;

    const RelationInfo* relation(const std::string& name) const;
    /// The overloads of function `name`; null when there is none.
    const std::vector<FunctionInfo>* function(const std::string& name) const;
};

Expected<Catalog, PgError> load_catalog(Connection& conn);

}  // namespace orvanta::db
