// SQL for reads, inserts/upserts, updates, deletes and procedure calls.
#include "rest/sql/statement.hpp"

#include <boost/json.hpp>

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

class Builder {
  public:
    std::string bind(std::string value) {
        m_params.emplace_back(std::move(value));
        return "$" + std::to_string(m_params.size());
    }
    std::vector<db::Param> take() { return std::move(m_params); }

  private:
    std::vector<db::Param> m_params;
};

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
    std::string col = qual + "." + quote_ident(f.column);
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
            if (!f.fts_config.empty()) args = b.bind(f.fts_config) + "::regconfig, ";
            args += b.bind(f.value);
            expr = col + " @@ " + fn + "(" + args + ")";
            break;
        }
        default:
            if (f.quantifier != Quantifier::none)
                expr = col + " " + comparison(f.op) +
                       (f.quantifier == Quantifier::any ? " ANY (" : " ALL (") + b.bind(f.value) +
                       ")";
            else
                expr = col + " " + comparison(f.op) + " " + b.bind(f.value);
    }
    return f.negated ? "NOT (" + expr + ")" : expr;
}

std::string conditions_sql(const std::vector<Condition>& conds, bool is_or, const std::string& qual,
                           Builder& b) {
    std::string out;
    for (const auto& c : conds) {
        if (!out.empty()) out += is_or ? " OR " : " AND ";
        if (auto f = std::get_if<Filter>(&c)) {
            out += filter_sql(*f, qual, b);
        } else {
            const auto& t = *std::get<std::shared_ptr<LogicTree>>(c);
            std::string inner = t.children.empty() ? (t.is_or ? "false" : "true")
                                                   : conditions_sql(t.children, t.is_or, qual, b);
            out += (t.negated ? "NOT (" : "(") + inner + ")";
        }
    }
    return out;
}

std::string where_sql(const Plan& p, const std::string& qual, Builder& b) {
    if (p.query.where.empty()) return "";
    return " WHERE " + conditions_sql(p.query.where, false, qual, b);
}

std::string select_sql(const Plan& p, const std::string& qual) {
    if (p.query.select.empty()) return qual + ".*";
    std::string out;
    for (const auto& item : p.query.select) {
        if (!out.empty()) out += ", ";
        if (item.star) {
            out += qual + ".*";
            continue;
        }
        std::string col = qual + "." + quote_ident(item.column);
        if (!item.cast.empty()) col = "CAST(" + col + " AS " + item.cast + ")";
        out += col + " AS " + quote_ident(item.alias.empty() ? item.column : item.alias);
    }
    return out;
}

std::string order_sql(const Plan& p, const std::string& qual) {
    std::string out;
    for (const auto& o : p.query.order) {
        out += out.empty() ? " ORDER BY " : ", ";
        out += qual + "." + quote_ident(o.column) + (o.descending ? " DESC" : " ASC");
        if (o.nulls_first) out += *o.nulls_first ? " NULLS FIRST" : " NULLS LAST";
    }
    return out;
}

std::string paging_sql(const Plan& p) {
    std::string out;
    if (p.query.limit) out += " LIMIT " + std::to_string(*p.query.limit);
    if (p.query.offset) out += " OFFSET " + std::to_string(*p.query.offset);
    return out;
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
    std::string where = where_sql(p, qual, b);
    std::string count = p.prefer.count_exact
                            ? "(SELECT pg_catalog.count(*) FROM " + table + where + ")"
                            : "NULL::bigint";
    std::string text = "WITH pgrst_source AS (SELECT " + select_sql(p, qual) + " FROM " + table +
                       where + order_sql(p, qual) + paging_sql(p) + ") SELECT " + count +
                       ", pg_catalog.count(_t), " + body_sql(p, !p.head) +
                       " FROM (SELECT * FROM pgrst_source) _t";
    return {std::move(text), b.take()};
}

std::string returning_tail(const Plan& p, bool representation) {
    return " SELECT NULL::bigint, pg_catalog.count(_t), " + body_sql(p, representation) +
           " FROM (SELECT " + (representation ? select_sql(p, "pgrst_source") : std::string("1")) +
           " FROM pgrst_source) _t";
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
    std::string text = "WITH pgrst_source AS (" + insert + " RETURNING " +
                       (representation ? table + ".*" : std::string("1")) + ")" +
                       returning_tail(p, representation);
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
    text += returning_tail(p, representation);
    return {std::move(text), b.take()};
}

Statement delete_statement(const Plan& p, bool representation) {
    Builder b;
    std::string table = "public." + quote_ident(p.relation->name);
    std::string where = where_sql(p, quote_ident(p.relation->name), b);
    std::string text = "WITH pgrst_source AS (DELETE FROM " + table + where + " RETURNING " +
                       (representation ? table + ".*" : std::string("1")) + ")" +
                       returning_tail(p, representation);
    return {std::move(text), b.take()};
}

Statement rpc_statement(const Plan& p) {
    Builder b;
    const auto& fn = *p.function;
    bool from_body = !p.body_json.empty();
    std::string args, record;
    std::vector<std::pair<std::string, std::string>> typed;  // (name, type) in call order
    for (const auto& name : p.body_columns)
        for (const auto& a : fn.args)
            if (a.name == name) typed.emplace_back(a.name, a.type);
    std::string body = from_body && !typed.empty() ? b.bind(p.body_json) : "";
    for (const auto& [name, type] : typed) {
        if (!args.empty()) args += ", ";
        if (from_body) {
            args += quote_ident(name) + " := _a." + quote_ident(name);
            record += (record.empty() ? "" : ", ") + quote_ident(name) + " " + type;
        } else {
            std::string value;
            for (const auto& [k, v] : p.query.rpc_args)
                if (k == name) value = v;
            args += quote_ident(name) + " := " + b.bind(value) + "::" + type;
        }
    }
    // Arguments arrive as one JSON object; json_to_record converts each to its declared type
    // (arrays, json, uuid ...) the same way a row of a table would be.
    std::string from =
        record.empty() ? "" : "json_to_record(" + body + "::json) AS _a(" + record + "), LATERAL ";
    bool composite = fn.returns_composite;
    std::string source =
        from + "public." + quote_ident(fn.name) + "(" + args + ")" + (composite ? " _t" : " _t(v)");
    std::string value = composite ? "_t" : "_t.v";
    std::string text;
    if (fn.returns_set) {
        std::string agg = p.singular ? "(json_agg(" + value + ") -> 0)"
                                     : "coalesce(json_agg(" + value + "), '[]')";
        text = "SELECT NULL::bigint, pg_catalog.count(*), " + agg + "::text FROM " + source;
    } else if (fn.returns_void) {
        text = "SELECT NULL::bigint, 1, NULL::text FROM " + source;
    } else {
        text = "SELECT NULL::bigint, 1, to_json(" + value + ")::text FROM " + source;
    }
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
