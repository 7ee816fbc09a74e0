// Relationships between relations, from the catalogue's foreign keys.
#include "rest/plan/relationships.hpp"

#include <algorithm>
#include <boost/json.hpp>

namespace orvanta::rest {
namespace {

enum class Cardinality { many_to_one, one_to_many, one_to_one, many_to_many };

// A Candidate is one way `parent` and `target` could be joined. Having several for one embed makes
// the embed ambiguous unless a hint narrows them.
struct Candidate {
    Cardinality cardinality;
    const db::ForeignKey* key;            // toward the parent for many-to-many
    const db::ForeignKey* far = nullptr;  // many-to-many: the join table's key to the target
};

const char* cardinality_name(Cardinality c) {
    switch (c) {
        case Cardinality::many_to_one:
            return "many-to-one";
        case Cardinality::one_to_many:
            return "one-to-many";
        case Cardinality::one_to_one:
            return "one-to-one";
        default:
            return "many-to-many";
    }
}

// Only a single-column key can be named by its column, so a hint never selects a composite key
// this way.
bool single_column(const std::vector<std::string>& cols, const std::string& hint) {
    return cols.size() == 1 && cols[0] == hint;
}

/// A hint names a foreign key, a join table, or the key's column. On a self reference both
/// directions share one key, so there the referencing column picks the parent and the
/// referenced column the children.
bool matches(const Candidate& c, const std::string& hint) {
    // For many-to-many, key->table is the join table, so its name or the far key's name selects
    // the candidate.
    if (c.key->name == hint || (c.far && (c.far->name == hint || c.key->table == hint)))
        return true;
    // On a self reference such as employees.manager_id to employees.id, both directions share one
    // key. Hint manager_id matches the many-to-one candidate and id matches the one-to-many one.
    bool self = c.key->table == c.key->ref_table;
    if (c.cardinality == Cardinality::many_to_one) return single_column(c.key->columns, hint);
    // A many-to-many candidate is matched only by a key name or the join table's name.
    if (c.far) return false;
    return single_column(self ? c.key->ref_columns : c.key->columns, hint);
}

/// A join table holds both keys inside its primary key, as a pair of links does.
bool in_primary_key(const db::Catalog& catalog, const db::ForeignKey& key) {
    // A table missing from the catalogue cannot serve as a join table. A key with no columns
    // passes, since all_of over nothing is true.
    const db::RelationInfo* table = catalog.relation(key.table);
    if (!table) return false;
    const auto& pk = table->primary_key;
    return std::all_of(key.columns.begin(), key.columns.end(), [&](const std::string& c) {
        return std::find(pk.begin(), pk.end(), c) != pk.end();
    });
}

std::vector<Candidate> candidates(const db::Catalog& catalog, const std::string& parent,
                                  const std::string& target) {
    std::vector<Candidate> out;
    // A self-referencing key, where parent equals target, passes both tests and adds both
    // directions. A unique key on the target's side makes the reverse direction one-to-one.
    for (const auto& fk : catalog.foreign_keys) {
        if (fk.table == parent && fk.ref_table == target)
            out.push_back({Cardinality::many_to_one, &fk});
        if (fk.ref_table == parent && fk.table == target)
            out.push_back({fk.unique ? Cardinality::one_to_one : Cardinality::one_to_many, &fk});
    }
    // A third table whose primary key covers one key to the parent and another to the target links
    // the two. For example, post_tags(post_id, tag_id) links posts and tags, and each such pair of
    // keys is one candidate.
    for (const auto& near : catalog.foreign_keys) {
        if (near.ref_table != parent || near.table == parent || near.table == target ||
            !in_primary_key(catalog, near))
            continue;
        for (const auto& far : catalog.foreign_keys)
            if (&far != &near && far.table == near.table && far.ref_table == target &&
                in_primary_key(catalog, far))
                out.push_back({Cardinality::many_to_many, &near, &far});
    }
    return out;
}

std::string column_list(const std::string& table, const std::vector<std::string>& cols) {
    std::string out = table + "(";
    // For example, ("posts", {"a", "b"}) gives "posts(a, b)".
    for (std::size_t i = 0; i < cols.size(); ++i) out += (i ? ", " : "") + cols[i];
    return out + ")";
}

ApiError ambiguous(const std::string& parent, const std::string& target,
                   const std::vector<Candidate>& found) {
    boost::json::array details;
    std::string hint;
    for (const auto& c : found) {
        const auto& k = *c.key;
        std::string relationship = c.far ? k.table + " using " + column_list(k.name, k.columns) +
                                               " and " + column_list(c.far->name, c.far->columns)
                                         : k.name + " using " + column_list(k.table, k.columns) +
                                               " and " + column_list(k.ref_table, k.ref_columns);
        details.push_back({{"cardinality", cardinality_name(c.cardinality)},
                           {"embedding", parent + " with " + target},
                           {"relationship", relationship}});
        // Each suggestion is target!name, using the join table's name for many-to-many and the
        // key's name otherwise; matches accepts both as a hint.
        hint += (hint.empty() ? "'" : ", '") + target + "!" + (c.far ? k.table : k.name) + "'";
    }
    // The status is 300, with the candidate list as JSON details.
    ApiError e{300, "PGRST201",
               "Could not embed because more than one relationship was found for '" + parent +
                   "' and '" + target + "'",
               boost::json::serialize(details),
               "Try changing '" + target + "' to one of the following: " + hint +
                   ". Find the desired relationship in the 'details' key."};
    e.details_json = true;
    return e;
}

EmbedJoin to_join(const Candidate& c, const db::Catalog& catalog, const db::RelationInfo& target) {
    EmbedJoin j;
    j.target = &target;
    const auto& k = *c.key;
    j.to_one =
        c.cardinality == Cardinality::many_to_one || c.cardinality == Cardinality::one_to_one;
    // Pairs are (target side, parent side). Under many-to-one the target holds the referenced
    // columns; under the other cardinalities the key's own table does, which for many-to-many is
    // the join table.
    for (std::size_t i = 0; i < k.columns.size(); ++i) {
        if (c.cardinality == Cardinality::many_to_one)
            j.on.emplace_back(k.ref_columns[i], k.columns[i]);
        else
            j.on.emplace_back(k.columns[i], k.ref_columns[i]);
    }
    if (c.far) {
        // junction_target pairs the join table's columns with the target's columns through the far
        // key.
        j.junction = catalog.relation(k.table);
        for (std::size_t i = 0; i < c.far->columns.size(); ++i)
            j.junction_target.emplace_back(c.far->columns[i], c.far->ref_columns[i]);
    }
    return j;
}

}  // namespace

Expected<EmbedJoin, ApiError> find_relationship(const db::Catalog& catalog,
                                                const std::string& parent,
                                                const db::RelationInfo& target,
                                                const std::string& hint) {
    auto found = candidates(catalog, parent, target.name);
    // An empty hint keeps every candidate. A hint that matches none leads to PGRST200, with the
    // hint quoted in details.
    if (!hint.empty()) std::erase_if(found, [&](const Candidate& c) { return !matches(c, hint); });
    if (found.empty())
        return unexpected(
            ApiError{400,
                     "PGRST200",
                     "Could not find a relationship between '" + parent + "' and '" + target.name +
                         "' in the schema cache",
                     "Searched for a foreign key relationship between '" + parent + "' and '" +
                         target.name + (hint.empty() ? "" : "' using the hint '" + hint) +
                         "' in the schema '" + catalog.schema + "', but no matches were found.",
                     {}});
    // Two or more surviving candidates are refused with the list rather than chosen between.
    if (found.size() > 1) return unexpected(ambiguous(parent, target.name, found));
    EmbedJoin j = to_join(found[0], catalog, target);
    if (found[0].far && !j.junction)
        return unexpected(ApiError{400, "PGRST200", "The join table is not exposed", {}, {}});
    return j;
}

}  // namespace orvanta::rest
