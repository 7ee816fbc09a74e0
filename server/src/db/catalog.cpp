// Reading the catalogue of the exposed schemas from pg_catalog.
#include "db/catalog.hpp"

#include <algorithm>
#include <optional>
#include <set>
#include <sstream>

namespace orvanta::db {

// A linear scan in the table's column order that returns the first column with that name, or null.
const ColumnInfo* RelationInfo::column(const std::string& n) const {
    for (const auto& c : columns)
        if (c.name == n) return &c;
    return nullptr;
}

// Matches against the function names that load_catalog recorded as computed fields of this
// relation.
bool RelationInfo::has_computed_field(const std::string& n) const {
    return std::find(computed_fields.begin(), computed_fields.end(), n) != computed_fields.end();
}

const RelationInfo* Catalog::relation(const std::string& n) const {
    auto it = relations.find(n);
    return it == relations.end() ? nullptr : &it->second;
}

const Catalog* SchemaCache::find(const std::string& schema) const {
    auto it = schemas.find(schema);
    return it == schemas.end() ? nullptr : &it->second;
}

// Returns every overload that shares the name, in argument-count order, or null.
const std::vector<FunctionInfo>* Catalog::function(const std::string& n) const {
    auto it = functions.find(n);
    return it == functions.end() ? nullptr : &it->second;
}

namespace {

// Returns one row per live column of each table, view, materialized view, partitioned table and
// foreign table in the schema, in column order. Each row holds the relation, a view flag, the
// column, its formatted type, whether it is nullable, whether a default, identity or generation
// supplies it, and whether it is in the primary key.
constexpr const char* k_columns = R"sql(
SELECT c.relname, c.relkind IN ('v', 'm'), a.attname, format_type(a.atttypid, a.atttypmod),
       NOT a.attnotnull, a.atthasdef OR a.attidentity <> '' OR a.attgenerated <> '',
       coalesce(a.attnum = ANY (i.indkey), false)
FROM pg_class c
JOIN pg_namespace n ON n.oid = c.relnamespace
JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary
WHERE n.nspname = $1 AND c.relkind IN ('r', 'v', 'm', 'p', 'f')
ORDER BY c.relname, a.attnum)sql";

// Input arguments only (modes i, b, v); OUT/TABLE columns describe the result.
constexpr const char* k_functions = R"sql(
SELECT p.proname, p.proretset, t.typtype = 'c' OR p.prorettype = 'record'::regtype,
       p.prorettype = 'void'::regtype, p.provolatile, p.pronargdefaults,
       coalesce((SELECT string_agg(coalesce(p.proargnames[k], '') || E'\t' ||
                                   format_type(p.proallargtypes[k], NULL), E'\n' ORDER BY k)
                 FROM generate_subscripts(p.proallargtypes, 1) k
                 WHERE p.proargmodes[k] IN ('i', 'b', 'v')),
                (SELECT string_agg(coalesce(p.proargnames[k + 1], '') || E'\t' ||
                                   format_type(p.proargtypes[k], NULL), E'\n' ORDER BY k)
                 FROM generate_series(0, p.pronargs - 1) k), ''),
       coalesce((SELECT string_agg(a.attname || E'\t' || format_type(a.atttypid, a.atttypmod),
                                   E'\n' ORDER BY a.attnum)
                 FROM pg_attribute a
                 WHERE a.attrelid = t.typrelid AND a.attnum > 0 AND NOT a.attisdropped),
                (SELECT string_agg(p.proargnames[k] || E'\t' ||
                                   format_type(p.proallargtypes[k], NULL), E'\n' ORDER BY k)
                 FROM generate_subscripts(p.proallargtypes, 1) k
                 WHERE p.proargmodes[k] IN ('o', 'b', 't')), ''),
       (SELECT c.relname FROM pg_class c JOIN pg_namespace cn ON cn.oid = c.relnamespace
        WHERE c.oid = t.typrelid AND cn.nspname = $1)
FROM pg_proc p
JOIN pg_namespace n ON n.oid = p.pronamespace
JOIN pg_type t ON t.oid = p.prorettype
WHERE n.nspname = $1 AND p.prokind = 'f'
ORDER BY p.proname, p.pronargs)sql";

// Foreign keys between relations of the schema, columns in key order.
constexpr const char* k_foreign_keys = R"sql(
SELECT c.conname, src.relname,
       (SELECT string_agg(a.attname, E'\t' ORDER BY k.i) FROM unnest(c.conkey) WITH ORDINALITY k(n, i)
        JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = k.n),
       dst.relname,
       (SELECT string_agg(a.attname, E'\t' ORDER BY k.i) FROM unnest(c.confkey) WITH ORDINALITY k(n, i)
        JOIN pg_attribute a ON a.attrelid = c.confrelid AND a.attnum = k.n),
       EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.conrelid AND i.indisunique
               AND i.indpred IS NULL AND i.indkey::int2[] @> c.conkey AND i.indkey::int2[] <@ c.conkey)
FROM pg_constraint c
JOIN pg_class src ON src.oid = c.conrelid
JOIN pg_namespace sn ON sn.oid = src.relnamespace
JOIN pg_class dst ON dst.oid = c.confrelid
JOIN pg_namespace dn ON dn.oid = dst.relnamespace
WHERE c.contype = 'f' AND sn.nspname = $1 AND dn.nspname = $1
ORDER BY src.relname, c.conname)sql";

// Where each column of a view comes from: the view's rewrite rule names, for every output column
// taken unchanged from a table, that table and column (resorigtbl, resorigcol). The last entry
// per column wins: the top-level target list follows the range table and the join tree, where
// subqueries keep theirs.
constexpr const char* k_view_columns = R"sql(
SELECT v.relname, m[1], src.relname, a.attname
FROM pg_class v
JOIN pg_namespace n ON n.oid = v.relnamespace
JOIN pg_rewrite r ON r.ev_class = v.oid AND r.rulename = '_RETURN'
CROSS JOIN LATERAL regexp_matches(r.ev_action::text,
  ':resname (\S+) :ressortgroupref \d+ :resorigtbl (\d+) :resorigcol (\d+)', 'g')
  WITH ORDINALITY AS e(m, i)
JOIN pg_class src ON src.oid = m[2]::oid
JOIN pg_namespace sn ON sn.oid = src.relnamespace AND sn.nspname = $1
JOIN pg_attribute a ON a.attrelid = src.oid AND a.attnum = m[3]::int2
WHERE n.nspname = $1 AND v.relkind IN ('v', 'm')
ORDER BY v.relname, e.i)sql";

// Splits on tabs and keeps empty items between two tabs. An empty string gives an empty list, and
// a trailing tab adds no empty item.
std::vector<std::string> split_tabs(std::string_view s) {
    std::vector<std::string> out;
    std::stringstream in{std::string(s)};
    std::string item;
    while (std::getline(in, item, '\t')) out.push_back(item);
    return out;
}

/// (view, view column) -> (table, table column) for the columns views pass through unchanged.
using ViewColumns =
    std::map<std::pair<std::string, std::string>, std::pair<std::string, std::string>>;

/// The view column showing `table.column` unchanged in `view`; empty when there is none.
std::string view_column(const ViewColumns& columns, const std::string& view,
                        const std::string& table, const std::string& column) {
    // A linear scan of the whole map. When a view shows the same table column under two names, the
    // name that sorts first is returned.
    for (const auto& [key, origin] : columns)
        if (key.first == view && origin.first == table && origin.second == column)
            return key.second;
    return {};
}

/// The key `fk` seen through `view` on the side `referencing` (else referenced): null when the
/// view does not show all of that side's columns.
std::optional<ForeignKey> through_view(const ForeignKey& fk, const ViewColumns& columns,
                                       const std::string& view, bool referencing) {
    // Works on a copy: each column on the chosen side is replaced by the view's name for it, and
    // the first column the view lacks discards the whole result.
    ForeignKey out = fk;
    const std::string& table = referencing ? fk.table : fk.ref_table;
    auto& cols = referencing ? out.columns : out.ref_columns;
    for (auto& c : cols) {
        c = view_column(columns, view, table, c);
        if (c.empty()) return std::nullopt;
    }
    (referencing ? out.table : out.ref_table) = view;
    return out;
}

/// Every foreign key again for each view that shows its columns on either side (or both), so
/// a view over a table embeds like the table.
void add_view_keys(Catalog& cat, const ViewColumns& columns) {
    // Only views that pass through at least one table column can stand in for a table.
    std::set<std::string> views;
    for (const auto& [key, origin] : columns) views.insert(key.first);
    std::vector<ForeignKey> found;
    for (const auto& fk : cat.foreign_keys) {
        // Starts with the key itself, then adds one variant for each view that shows all of its
        // referencing columns.
        std::vector<ForeignKey> near{fk};
        for (const auto& v : views)
            if (auto k = through_view(fk, columns, v, true)) near.push_back(std::move(*k));
        for (const auto& k : near) {
            // The original is already in foreign_keys, so only the referencing-side variants are
            // new. Each entry, the original included, is then tried with every view on the
            // referenced side. For orders → customers, with view vo over orders and vc over
            // customers, this adds vo → customers, orders → vc and vo → vc.
            if (&k != &near.front()) found.push_back(k);
            for (const auto& v : views)
                if (auto far = through_view(k, columns, v, false)) found.push_back(std::move(*far));
        }
    }
    // New keys are appended only after the scan, because pushing into foreign_keys while looping
    // over it could invalidate the loop's references.
    for (auto& k : found) cat.foreign_keys.push_back(std::move(k));
}

}  // namespace

// Runs four queries in order, each bound to the schema name, and returns the first database error.
// Columns come first because computed fields are looked up among the relations, and foreign keys
// must be in place before view keys are derived from them.
Expected<Catalog, PgError> load_catalog(Connection& conn, const std::string& schema) {
    Catalog cat;
    cat.schema = schema;
    const std::vector<Param> in_schema{schema};
    auto cols = conn.exec(k_columns, in_schema);
    if (!cols) return unexpected(cols.error());
    for (int r = 0; r < cols->rows(); ++r) {
        std::string rel(cols->get(r, 0));
        // operator[] creates the relation on its first column row; each later row of that relation
        // rewrites the relation fields with the same values.
        auto& info = cat.relations[rel];
        info.schema = schema;
        info.name = rel;
        info.is_view = cols->get(r, 1) == "t";
        ColumnInfo c{std::string(cols->get(r, 2)), std::string(cols->get(r, 3)),
                     cols->get(r, 4) == "t", cols->get(r, 5) == "t"};
        // Primary-key columns are collected in the table's column order.
        if (cols->get(r, 6) == "t") info.primary_key.push_back(c.name);
        info.columns.push_back(std::move(c));
    }
    // Returns one row per plain function in the schema, with overloads ordered by argument count.
    auto fns = conn.exec(k_functions, in_schema);
    if (!fns) return unexpected(fns.error());
    for (int r = 0; r < fns->rows(); ++r) {
        std::string name(fns->get(r, 0));
        FunctionInfo f;
        f.schema = schema;
        f.name = name;
        f.returns_set = fns->get(r, 1) == "t";
        f.returns_composite = fns->get(r, 2) == "t";
        f.returns_void = fns->get(r, 3) == "t";
        // provolatile is a single character; an empty field is treated as 'v'.
        f.volatility = fns->get(r, 4).empty() ? 'v' : fns->get(r, 4)[0];
        f.defaults = std::stoi(std::string(fns->get(r, 5)));
        // Input arguments arrive as "name<TAB>type" lines, where an unnamed argument has an empty
        // name; a line without a tab is skipped.
        std::stringstream args{std::string(fns->get(r, 6))};
        std::string line;
        while (std::getline(args, line)) {
            auto tab = line.find('\t');
            if (tab == std::string::npos) continue;
            f.args.push_back({line.substr(0, tab), line.substr(tab + 1)});
        }
        f.result.schema = schema;
        // The result is named after the relation whose row type the function returns when that
        // relation is in this schema; otherwise it takes the function's own name.
        f.result.name = fns->is_null(r, 8) ? name : std::string(fns->get(r, 8));
        std::stringstream result{std::string(fns->get(r, 7))};
        // Result columns come from the returned row type's attributes or from OUT and TABLE
        // arguments. Each one is marked nullable and without a default.
        while (std::getline(result, line)) {
            auto tab = line.find('\t');
            if (tab != std::string::npos)
                f.result.columns.push_back(
                    {line.substr(0, tab), line.substr(tab + 1), true, false});
        }
        // One argument of a table's row type, one value back: a computed field of the table.
        // format_type() qualifies a type outside the search path: "extra.notes".
        if (f.args.size() == 1 && !f.returns_set && !f.returns_void) {
            std::string type = f.args[0].type;
            // Only this schema's prefix is stripped, so a row type from another schema keeps its
            // qualifier and matches no relation here. Several functions may attach to the same
            // relation.
            if (type.rfind(schema + ".", 0) == 0) type.erase(0, schema.size() + 1);
            if (auto it = cat.relations.find(type); it != cat.relations.end())
                it->second.computed_fields.push_back(name);
        }
        // Overloads collect under one name in the query's argument-count order.
        cat.functions[name].push_back(std::move(f));
    }
    auto fks = conn.exec(k_foreign_keys, in_schema);
    if (!fks) return unexpected(fks.error());
    // Each row gives the constraint name, the referencing table and columns, and the referenced
    // table and columns, with columns tab-separated in key order. The last field is set when a
    // unique index without a predicate covers exactly the referencing columns.
    for (int r = 0; r < fks->rows(); ++r)
        cat.foreign_keys.push_back({std::string(fks->get(r, 0)), std::string(fks->get(r, 1)),
                                    split_tabs(fks->get(r, 2)), std::string(fks->get(r, 3)),
                                    split_tabs(fks->get(r, 4)), fks->get(r, 5) == "t"});
    auto views = conn.exec(k_view_columns, in_schema);
    if (!views) return unexpected(views.error());
    ViewColumns view_columns;
    // Plain assignment lets a later row overwrite an earlier one for the same view column, which
    // is how the query's ordering by match position takes effect.
    for (int r = 0; r < views->rows(); ++r)
        view_columns[{std::string(views->get(r, 0)), std::string(views->get(r, 1))}] = {
            std::string(views->get(r, 2)), std::string(views->get(r, 3))};
    // Adds the view-based copies after every table key is in place.
    add_view_keys(cat, view_columns);
    return cat;
}

// Loads one catalog per exposed schema in the given order; the first failure discards the whole
// cache.
Expected<SchemaCache, PgError> load_schema_cache(Connection& conn,
                                                 const std::vector<std::string>& exposed) {
    SchemaCache cache;
    cache.exposed = exposed;
    for (const auto& schema : exposed) {
        auto cat = load_catalog(conn, schema);
        if (!cat) return unexpected(cat.error());
        // emplace keeps the first catalog when a schema name is listed twice.
        cache.schemas.emplace(schema, std::move(*cat));
    }
    return cache;
}

}  // namespace orvanta::db
