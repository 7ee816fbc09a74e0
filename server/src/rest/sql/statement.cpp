// SQL for reads, inserts/upserts, updates, deletes and procedure calls.
#include "rest/sql/statement.hpp"

#include <boost/json.hpp>

#include "rest/sql/conditions.hpp"
#include "rest/sql/projection.hpp"
#include "rest/sql/rpc_statement.hpp"

namespace orvanta::rest {

std::string quote_ident(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

std::string array_literal(const std::vector<std::string>& items) {
    std::string out = "{";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out.push_back(',');
        out.push_back('"');
        for (char c : items[i]) {
            if (c == '"' || c == '\\') out.push_back('\\');
            out.push_back(c);
        }
        out.push_back('"');
    }
    return out + "}";
}

namespace {

std::string where_sql(const Plan& p, const std::string& qual, Builder& b) {
    if (p.query.where.empty()) return "";
    return " WHERE " + conditions_sql(p.query.where, false, qual, b);
}

/// The final SELECT over pgrst_source shared by every action.
std::string body_sql(const Plan& p, bool with_body) {
    if (!with_body) return "NULL::text";
    std::string agg = p.singular ? "(json_agg(_t) -> 0)" : "coalesce(json_agg(_t), '[]')";
    if (p.strip_nulls) agg = "json_strip_nulls(" + agg + ")";
    return agg + "::text";
}

Statement read_statement(const Plan& p) {
    Builder b;
    std::string table = "public." + quote_ident(p.relation->name);
    std::string qual = quote_ident(p.relation->name);
    Projection proj = project(p.query.select, qual, b);
    std::string where = where_sql(p, qual, b);
    // Only !inner embeds change which rows there are; the count leaves the others out.
    std::string count = p.prefer.count_exact ? "(SELECT pg_catalog.count(*) FROM " + table +
                                                   proj.inner_joins + where + ")"
                                             : "NULL::bigint";
    std::string text = "WITH pgrst_source AS (SELECT " + proj.columns + " FROM " + table +
                       proj.joins + where + proj.group_by + order_sql(p.query.order, qual, b) +
                       paging_sql(p.query.limit, p.query.offset) + ") SELECT " + count +
                       ", pg_catalog.count(_t), " + body_sql(p, !p.head) +
                       " FROM (SELECT * FROM pgrst_source) _t";
    return {std::move(text), b.take()};
}

/// The select list with every `*` (and an empty list) spelt out as the table's columns: an
/// upsert's source also carries its inserted flag, which must stay out of the answer.
std::vector<SelectItem> without_star(const Plan& p) {
    std::vector<SelectItem> items;
    auto columns = [&] {
        for (const auto& c : p.relation->columns) {
            SelectItem item;
            item.column = c.name;
            items.push_back(std::move(item));
        }
    };
    if (p.query.select.empty()) columns();
    for (const auto& item : p.query.select) {
        if (item.star)
            columns();
        else
            items.push_back(item);
    }
    return items;
}

/// The answer of a write: the changed rows through the select list, and their number as the
/// total when a count is asked for.
std::string returning_tail(const Plan& p, bool representation, Builder& b) {
    std::string rows = "1";
    bool upsert =
        p.action == Action::insert && p.prefer.resolution != Preferences::Resolution::none;
    if (representation) {
        Projection proj = project(upsert ? without_star(p) : p.query.select, "pgrst_source", b);
        rows = proj.columns + " FROM pgrst_source" + proj.joins;
    } else {
        rows += " FROM pgrst_source";
    }
    std::string total = p.prefer.count_exact ? "pg_catalog.count(_t)" : "NULL::bigint";
    std::string inserted =
        upsert ? ", (SELECT coalesce(bool_and(pgrst_inserted), true) FROM pgrst_source)" : "";
    return " SELECT " + total + ", pg_catalog.count(_t), " + body_sql(p, representation) +
           inserted + " FROM (SELECT " + rows + ") _t";
}

/// The objects of an insert body (a lone object as a list of one).
boost::json::array body_objects(const std::string& body_json) {
    auto body = boost::json::parse(body_json);
    if (body.is_array()) return std::move(body.as_array());
    return boost::json::array{std::move(body)};
}

/// `missing=default`: one VALUES row per object, where a column the object leaves out is
/// DEFAULT and a present one is read from the bound body by the object's position, converted
/// to the column's type.
std::string values_with_defaults(const Plan& p, const boost::json::array& objects,
                                 const std::string& body, const std::string& table) {
    std::string values = "VALUES ";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& object = objects[i].as_object();
        std::string row = "jsonb_populate_record(NULL::" + table + ", " + body + "::jsonb -> " +
                          std::to_string(i) + ")";
        values += i ? ", (" : "(";
        for (std::size_t c = 0; c < p.body_columns.size(); ++c) {
            const auto& column = p.body_columns[c];
            values += c ? ", " : "";
            values += object.contains(column) ? "(" + row + ")." + quote_ident(column) : "DEFAULT";
        }
        values += ")";
    }
    return values;
}

Statement insert_statement(const Plan& p, bool representation) {
    Builder b;
    std::string table = "public." + quote_ident(p.relation->name);
    std::string cols;
    for (const auto& c : p.body_columns) cols += (cols.empty() ? "" : ", ") + quote_ident(c);
    std::string insert;
    if (cols.empty()) {
        insert = "INSERT INTO " + table + " DEFAULT VALUES";
    } else {
        // One statement for one object or many: a lone object is wrapped in an array, and
        // json_populate_recordset converts every value to its column's type. With
        // missing=default each object is a VALUES row of its own, so a left-out column can be
        // DEFAULT.
        std::string body = b.bind(p.body_json);
        auto objects = p.prefer.missing_default ? body_objects(p.body_json) : boost::json::array{};
        if (!objects.empty())
            insert = "INSERT INTO " + table + " (" + cols + ") " +
                     values_with_defaults(p, objects, body, table);
        else
            insert = "INSERT INTO " + table + " (" + cols + ") SELECT " + cols +
                     " FROM json_populate_recordset(NULL::" + table + ", CASE WHEN json_typeof(" +
                     body + "::json) = 'array' THEN " + body + "::json ELSE json_build_array(" +
                     body + "::json) END) _";
    }
    if (p.prefer.resolution != Preferences::Resolution::none) {
        std::string target;
        for (const auto& c : p.conflict_columns)
            target += (target.empty() ? "" : ", ") + quote_ident(c);
        insert += " ON CONFLICT (" + target + ")";
        std::string sets;
        for (const auto& c : p.body_columns)
            sets += (sets.empty() ? "" : ", ") + quote_ident(c) + " = EXCLUDED." + quote_ident(c);
        if (p.prefer.resolution == Preferences::Resolution::ignore || sets.empty())
            insert += " DO NOTHING";
        else
            insert += " DO UPDATE SET " + sets;
    }
    // xmax is 0 on a row this statement inserted and set on one it updated.
    std::string flag =
        p.prefer.resolution != Preferences::Resolution::none ? ", xmax = 0 AS pgrst_inserted" : "";
    std::string text = "WITH pgrst_source AS (" + insert + " RETURNING " +
                       (representation ? table + ".*" : std::string("1")) + flag + ")" +
                       returning_tail(p, representation, b);
    return {std::move(text), b.take()};
}

Statement update_statement(const Plan& p, bool representation) {
    Builder b;
    std::string table = "public." + quote_ident(p.relation->name);
    std::string qual = quote_ident(p.relation->name);
    std::string body = b.bind(p.body_json);
    std::string sets;
    for (const auto& c : p.body_columns)
        sets += (sets.empty() ? "" : ", ") + quote_ident(c) + " = _." + quote_ident(c);
    std::string where = where_sql(p, qual, b);
    std::string text;
    if (sets.empty()) {
        // Nothing to change: answer like an update that matched nothing.
        text = "WITH pgrst_source AS (SELECT " + table + ".* FROM " + table + " WHERE false)";
    } else {
        text = "WITH pgrst_source AS (UPDATE " + table + " SET " + sets +
               " FROM (SELECT * FROM json_populate_record(NULL::" + table + ", " + body +
               "::json)) _" + where + " RETURNING " +
               (representation ? table + ".*" : std::string("1")) + ")";
    }
    text += returning_tail(p, representation, b);
    return {std::move(text), b.take()};
}

Statement delete_statement(const Plan& p, bool representation) {
    Builder b;
    std::string table = "public." + quote_ident(p.relation->name);
    std::string where = where_sql(p, quote_ident(p.relation->name), b);
    std::string text = "WITH pgrst_source AS (DELETE FROM " + table + where + " RETURNING " +
                       (representation ? table + ".*" : std::string("1")) + ")" +
                       returning_tail(p, representation, b);
    return {std::move(text), b.take()};
}

}  // namespace

Statement build_statement(const Plan& p) {
    bool representation = p.prefer.return_representation && !p.head;
    switch (p.action) {
        case Action::read:
            return read_statement(p);
        case Action::insert:
            return insert_statement(p, representation);
        case Action::update:
            return update_statement(p, representation);
        case Action::remove:
            return delete_statement(p, representation);
        case Action::rpc:
            return rpc_statement(p);
    }
    return {};
}

}  // namespace orvanta::rest
