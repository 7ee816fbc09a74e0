// Token checks reuse the REST caller identification; database checks run in a request
// transaction under the subscriber's role and claims, like any REST call of theirs.
#include "realtime/access.hpp"

#include <chrono>
#include <regex>

#include <spdlog/spdlog.h>

#include "auth/caller.hpp"
#include "rest/sql/statement.hpp"

namespace orvanta::realtime {
namespace json = boost::json;

namespace {

constexpr std::string_view k_topic_prefix = "realtime:";
constexpr std::string_view k_note_prefix = "collaboration:";

Identity to_identity(db::Principal who) {
    Identity id;
    auto claims = json::parse(who.claims_json).as_object();
    if (auto* exp = claims.if_contains("exp"); exp && exp->is_number())
        id.expires_at = exp->to_number<std::int64_t>();
    // Policies read the user id, the role and app_metadata (administrators); tokens of one
    // user that agree on these are checked once per change.
    json::value meta = claims.contains("app_metadata") ? claims["app_metadata"] : nullptr;
    id.group = who.role + "\n" + who.user_id + "\n" + json::serialize(meta);
    id.who = std::move(who);
    return id;
}

bool is_uuid(const std::string& s) {
    static const std::regex re("^[0-9a-fA-F]{8}-([0-9a-fA-F]{4}-){3}[0-9a-fA-F]{12}$");
    return std::regex_match(s, re);
}

std::optional<std::string> key_text(const json::value* v) {
    if (!v || v->is_null()) return std::nullopt;
    if (v->is_string()) return std::string(v->as_string());
    return json::serialize(*v);
}

}  // namespace

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string_view sub_topic(std::string_view topic) {
    return topic.starts_with(k_topic_prefix) ? topic.substr(k_topic_prefix.size()) : topic;
}

std::optional<std::string> note_of_topic(std::string_view topic) {
    topic = sub_topic(topic);
    if (!topic.starts_with(k_note_prefix)) return std::nullopt;
    return std::string(topic.substr(k_note_prefix.size()));
}

Expected<Identity, std::string> verify_api_key(const std::string& apikey, const std::string& secret,
                                               std::int64_t now) {
    auto who = auth::verify_caller(apikey, "", secret, now);
    if (!who) return unexpected(who.error().what);
    return to_identity(std::move(*who));
}

Expected<Identity, std::string> verify_token(const std::string& apikey, const std::string& token,
                                             const std::string& secret, std::int64_t now) {
    auto who = auth::verify_caller(apikey, "Bearer " + token, secret, now);
    if (!who) return unexpected(who.error().what);
    return to_identity(std::move(*who));
}

bool may_read_note(db::Pool& pool, const std::string& key, const db::Principal& who,
                   const std::string& note_id) {
    if (!is_uuid(note_id)) return false;
    if (who.role == "service_role") return true;
    if (who.role != "authenticated") return false;
    const std::vector<db::Param> params{note_id};
    auto r = db::run_in_request_tx(pool, who, key,
                                   {"SELECT private.can_read_resource('note', $1::uuid)", &params},
                                   db::TxEnd::commit);
    return r && r->rows() == 1 && r->get(0, 0) == "t";
}

bool may_see_change(db::Pool& pool, const std::string& key, const db::SchemaCache& catalogs,
                    const db::Principal& who, const Change& change) {
    if (who.role == "service_role") return true;
    if (change.schema != "public") return false;
    auto owned = [&](const json::object& row) {
        auto owner =
            key_text(row.contains("user_id") ? row.if_contains("user_id") : row.if_contains("id"));
        return !who.user_id.empty() && owner && *owner == who.user_id;
    };
    if (change.type == "DELETE") return owned(change.old_record);
    const db::Catalog* catalog = catalogs.find(change.schema);
    const db::RelationInfo* rel = catalog ? catalog->relation(change.table) : nullptr;
    if (!rel || rel->primary_key.empty()) return false;
    // Names come from the catalogue, values are bound; the parameters take the key columns'
    // types, so the primary key index answers.
    std::string sql = "SELECT 1 FROM " + rest::qualified(*rel) + " WHERE ";
    std::vector<db::Param> params;
    for (const auto& column : rel->primary_key) {
        auto value = key_text(change.record.if_contains(column));
        if (!value) return false;
        params.push_back(std::move(*value));
        if (params.size() > 1) sql += " AND ";
        sql += rest::quote_ident(column) + " = $" + std::to_string(params.size());
    }
    auto r = db::run_in_request_tx(pool, who, key, {sql, &params}, db::TxEnd::commit);
    // A failed check withholds the change: better missed by a subscriber than shown to a stranger.
    if (!r) {
        spdlog::warn("realtime: checking who may see a change of {} failed: {} {}", change.table,
                     r.error().sqlstate, r.error().message);
        return false;
    }
    // The check reads the row as it is now: a later change may have deleted or hidden it
    // already. Its own user is told all the same, as of a delete.
    return r->rows() == 1 || owned(change.record);
}

}  // namespace orvanta::realtime
