// Select lists and embedded resources as SQL.
#include "rest/sql/projection.hpp"

#include "rest/plan/embed.hpp"
#include "rest/sql/conditions.hpp"
#include "rest/sql/statement.hpp"

namespace orvanta::rest {
namespace {

/// The key an item has in the answer.
std::string output_name(const SelectItem& item) {
    // Builds the SQL select list of a request. project turns each SelectItem into a column, an
    // aggregate or a lateral join for an embed, and collects GROUP BY terms when aggregates mix
    // with plain columns. embed_rows writes an embed's subquery and calls project for the embed's
    // own items, so embeds nest. presence_sql reuses embed_rows inside EXISTS or NOT EXISTS, and
    // where_clause adds those tests to the filters. All aliases and bound values come from the one
    // Builder passed down.
    if (!item.alias.empty()) return item.alias;
    if (item.embed) return item.embed->relation;
    if (!item.aggregate.empty()) return item.aggregate;
    // Without an alias, the key is the first that applies of embed relation, aggregate name, last
    // JSON key and column: 'data->a->>b' gives b, and 'price.sum()' gives sum.
    if (!item.json_path.empty()) return item.json_path.back().key;
    return item.column;
}

std::string column_sql(const SelectItem& item, const std::string& qual, Builder& b) {
    // An empty column, which comes from count(), gives count(*) below.
    std::string col = item.column.empty()
                          ? "*"
                          : json_path_sql(qual + "." + quote_ident(item.column), item.json_path, b);
    if (!item.cast.empty()) col = "CAST(" + col + " AS " + item.cast + ")";
    return col;
}

/// The rows of an embed: its own projection over its relation, joined to the parent.
std::string embed_rows(const EmbedItem& embed, const std::string& parent, const std::string& as,
                       Builder& b) {
    const EmbedJoin& j = *embed.join;
    // The inner projection is built first, so its aliases and placeholders take lower numbers than
    // those of this subquery's join, filters and order.
    Projection inner = project(embed.select, as, b);
    std::string from = qualified(*j.target) + " AS " + as;
    std::string near = as;
    // Through a junction, the target is joined to the junction under a fresh alias, and the parent
    // is then matched against the junction's columns.
    if (j.junction) {
        near = quote_ident(b.alias());
        std::string on;
        for (const auto& [jc, tc] : j.junction_target)
            on += (on.empty() ? "" : " AND ") + near + "." + quote_ident(jc) + " = " + as + "." +
                  quote_ident(tc);
        from += " JOIN " + qualified(*j.junction) + " AS " + near + " ON " + on;
    }
    std::string where;
    for (const auto& [near_col, parent_col] : j.on)
        where += (where.empty() ? "" : " AND ") + near + "." + quote_ident(near_col) + " = " +
                 parent + "." + quote_ident(parent_col);
    // The embed's own filters name its columns, so they are qualified with its alias, not the
    // parent's.
    if (!j.params.where.empty()) where += " AND " + conditions_sql(j.params.where, false, as, b);
    if (auto presence = presence_sql(embed.select, as, b); !presence.empty())
        where += " AND " + presence;
    return "SELECT " + inner.columns + " FROM " + from + inner.joins + " WHERE " + where +
           inner.group_by + order_sql(j.params.order, as, b) +
           paging_sql(j.params.limit, j.params.offset);
}

}  // namespace

std::string presence_sql(const std::vector<SelectItem>& items, const std::string& qual,
                         Builder& b) {
    std::string out;
    for (const auto& item : items) {
        if (!item.embed || item.embed->presence == EmbedItem::Presence::any) continue;
        bool absent = item.embed->presence == EmbedItem::Presence::absent;
        // Each test builds the embed's rows again under a new alias, separate from any lateral
        // join that projects the same embed.
        out += (out.empty() ? "" : " AND ") + std::string(absent ? "NOT EXISTS (" : "EXISTS (") +
               embed_rows(*item.embed, qual, quote_ident(b.alias()), b) + ")";
    }
    return out;
}

std::string where_clause(const std::vector<Condition>& where, const std::vector<SelectItem>& select,
                         const std::string& qual, Builder& b) {
    std::string filters = where.empty() ? "" : conditions_sql(where, false, qual, b);
    std::string presence = presence_sql(select, qual, b);
    if (filters.empty() && presence.empty()) return "";
    return " WHERE " + filters + (filters.empty() || presence.empty() ? "" : " AND ") + presence;
}

Projection project(const std::vector<SelectItem>& items, const std::string& qual, Builder& b) {
    Projection out;
    std::vector<std::string> plain;  // grouped by when aggregates are present
    bool aggregates = false;
    auto add = [&](const std::string& sql) {
        out.columns += (out.columns.empty() ? "" : ", ") + sql;
    };
    if (items.empty()) add(qual + ".*");
    for (const auto& item : items) {
        if (item.star) {
            add(qual + ".*");
            plain.push_back(qual + ".*");
        } else if (item.embed) {
            const EmbedItem& e = *item.embed;
            std::string as = quote_ident(b.alias());
            std::string rows = embed_rows(e, qual, as, b);
            std::string body = quote_ident(b.alias());
            std::string join;
            if (e.spread) {
                join = " JOIN LATERAL (" + rows + ") AS " + body + " ON true";
                add(body + ".*");
            } else if (e.join->to_one) {
                // With no matching row the lateral subquery is empty, so an inner join drops the
                // parent and a left join leaves null.
                join = " JOIN LATERAL (SELECT row_to_json(_e) AS body FROM (" + rows + ") _e) AS " +
                       body + " ON true";
                add(body + ".body AS " + quote_ident(output_name(item)));
            } else {
                // json_agg returns one row even with no children, with a null body. An inner embed
                // therefore tests body IS NOT NULL to drop the parent, and for a left embed
                // coalesce turns the null into '[]'.
                join = " JOIN LATERAL (SELECT json_agg(_e) AS body FROM (" + rows + ") _e) AS " +
                       body + " ON " + (e.inner ? body + ".body IS NOT NULL" : "true");
                add("coalesce(" + body + ".body, '[]') AS " + quote_ident(output_name(item)));
            }
            join = (e.inner ? " INNER" : " LEFT") + join;
            out.joins += join;
            if (e.inner) out.inner_joins += join;
        } else if (!item.aggregate.empty()) {
            aggregates = true;
            // Aggregates are named through pg_catalog, so lookup does not depend on the search
            // path.
            std::string agg =
                "pg_catalog." + item.aggregate + "(" + column_sql(item, qual, b) + ")";
            if (!item.aggregate_cast.empty())
                agg = "CAST(" + agg + " AS " + item.aggregate_cast + ")";
            add(agg + " AS " + quote_ident(output_name(item)));
        } else {
            std::string col = column_sql(item, qual, b);
            add(col + " AS " + quote_ident(output_name(item)));
            plain.push_back(col);
        }
    }
    // Plain columns and stars become GROUP BY terms only when an aggregate is present; embeds are
    // never grouped.
    if (aggregates && !plain.empty()) {
        out.group_by = " GROUP BY ";
        for (std::size_t i = 0; i < plain.size(); ++i) out.group_by += (i ? ", " : "") + plain[i];
    }
    return out;
}

}  // namespace orvanta::rest
