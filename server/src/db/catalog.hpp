// The schema catalogue of every exposed schema (tables, views, their columns and primary keys,
// functions and their arguments, foreign keys), read at start-up after the migrations and again
// on each reload. Every identifier a client sends is checked against it before any SQL is built.
#pragma once

#include <map>
#include <memory>
#include <mutex>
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
    std::string schema = "public";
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
    std::string schema = "public";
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

/// One schema's relations, functions and the foreign keys between its relations.
struct Catalog {
    std::string schema = "public";
    std::map<std::string, RelationInfo> relations;
    std::map<std::string, std::vector<FunctionInfo>> functions;  // overloads by name
    std::vector<ForeignKey> foreign_keys;

    const RelationInfo* relation(const std::string& name) const;
    /// The overloads of function `name`; null when there is none.
    const std::vector<FunctionInfo>* function(const std::string& name) const;
};

/// Every exposed schema's catalogue; the first exposed schema answers requests that name none.
struct SchemaCache {
    std::vector<std::string> exposed;
    std::map<std::string, Catalog> schemas;

    /// The catalogue of an exposed schema; null for any other name.
    const Catalog* find(const std::string& schema) const;
    const Catalog& first() const { return schemas.at(exposed.front()); }
};

/// Reads one schema; a schema that does not exist (yet) reads as empty.
Expected<Catalog, PgError> load_catalog(Connection& conn, const std::string& schema = "public");
/// Reads every schema of `exposed` (not empty).
Expected<SchemaCache, PgError> load_schema_cache(Connection& conn,
                                                 const std::vector<std::string>& exposed);

/// The current schema cache, replaced whole on reload. Each request takes one snapshot and keeps
/// it to its end, so it never sees part of an old cache and part of a new one.
class CatalogStore {
  public:
    explicit CatalogStore(SchemaCache first)
        : m_current(std::make_shared<const SchemaCache>(std::move(first))) {}
    std::shared_ptr<const SchemaCache> snapshot() const {
        std::lock_guard lock(m_mutex);
        return m_current;
    }
    void replace(SchemaCache next) {
        auto fresh = std::make_shared<const SchemaCache>(std::move(next));
        std::lock_guard lock(m_mutex);
        m_current.swap(fresh);
    }

  private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const SchemaCache> m_current;
};

}  // namespace orvanta::db
