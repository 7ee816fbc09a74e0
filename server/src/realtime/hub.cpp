// Channel membership: joins (token, note access, postgres_changes bindings), leaves, expiry,
// disconnects, and the delivery of row changes. Broadcast and presence fan-out live in
// hub_fanout.cpp, the re-checks of a member's access in hub_access.cpp.
#include "realtime/hub.hpp"

#include <spdlog/spdlog.h>

#include "realtime/access.hpp"
#include "realtime/hub_member.hpp"

namespace orvanta::realtime {
namespace json = boost::json;

namespace {

// What one socket may hold: each binding is matched against every change of its table and each
// channel is a registry entry, so a single client cannot grow either without bound.
constexpr std::size_t k_max_bindings_per_join = 32;
// admit applies this cap only to topics the socket has not already joined, so rejoining an
// existing topic is never refused by it.
constexpr std::size_t k_max_channels_per_socket = 100;

// The shared static empty object stands in for a field that is missing or not an object, so
// callers can chain lookups without null checks.
const json::object& object_at(const json::object& o, std::string_view name) {
    static const json::object empty;
    auto* v = o.if_contains(name);
    return v && v->is_object() ? v->as_object() : empty;
}

// Only a real JSON true counts; the string "true" or the number 1 reads as false.
bool flag(const json::object& o, std::string_view name) {
    auto* v = o.if_contains(name);
    return v && v->is_bool() && v->as_bool();
}

std::vector<std::string> column_names(const db::RelationInfo& rel) {
    std::vector<std::string> names;
    for (const auto& c : rel.columns) names.push_back(c.name);
    return names;
}

// Callers run this after releasing m_mutex, so frames collected while locked are sent outside the
// lock.
void send_all(Hub::Outgoing& out) {
    for (auto& [session, frame] : out) session->deliver(std::move(frame));
}

}  // namespace

// The feed is started in the body, once every member the dispatch callback reads has been
// initialized.
Hub::Hub(db::Pool& pool, const db::CatalogStore& catalogs, const config::Secrets& secrets,
         http::WorkQueue& checks, SessionLimits limits)
    : m_pool(pool),
      m_catalogs(catalogs),
      m_secrets(secrets),
      m_checks(checks),
      m_limits(limits),
      m_feed(pool.conninfo(),
             [this](const Change& c, const json::array& columns) { dispatch(c, columns); }) {
    m_feed.start();
}

Hub::~Hub() { stop(); }

void Hub::stop() { m_feed.stop(); }

http::UpgradeHook Hub::upgrade_hook() {
    return {"/realtime/v1/websocket",
            [this](boost::beast::tcp_stream stream, http::UpgradeRequest request) {
                std::make_shared<Session>(std::move(stream), *this, m_limits)
                    ->start(std::move(request));
            }};
}

void Hub::on_message(const std::shared_ptr<Session>& s, Message m) {
    // Heartbeats are answered only on the "phoenix" topic. Any event without a handler gets an
    // error reply only when it carries a ref.
    if (m.topic == "phoenix" && m.event == "heartbeat")
        return s->deliver(reply(m, "ok", json::object{}));
    if (m.event == "phx_join") return join(s, m);
    if (m.event == "phx_leave") return leave(s, m);
    if (m.event == "access_token") return refresh_token(s, m);
    if (m.event == "presence") return presence(s, m);
    if (m.ref) s->deliver(reply(m, "error", json::object{{"reason", "unmatched topic"}}));
}

void Hub::join(const std::shared_ptr<Session>& s, const Message& m) {
    auto refuse = [&](std::string reason) {
        s->deliver(reply(m, "error", json::object{{"reason", std::move(reason)}}));
    };
    static const json::object no_payload;
    // A non-object payload is read as empty, so the join goes on with the session's API key as the
    // token.
    const json::object& payload = m.payload.is_object() ? m.payload.as_object() : no_payload;
    const json::object& config = object_at(payload, "config");
    // The topic length and private flag are checked before the token is verified.
    if (m.topic.size() > 255) return refuse("topic too long");
    if (flag(config, "private"))
        return refuse("private channels are not available; use a public channel");

    auto* token_value = payload.if_contains("access_token");
    std::string token = token_value && token_value->is_string()
                            ? std::string(token_value->as_string())
                            : s->api_key();
    auto identity = verify_token(s->api_key(), token, m_secrets.jwt_secret, now_seconds());
    if (!identity) return refuse(identity.error());

    auto member = std::make_shared<Member>();
    member->session = s;
    member->owner = s.get();
    member->vsn = s->vsn();
    member->topic = m.topic;
    // The join_ref falls back to ref and then to an empty string; later pushes on this channel
    // carry it.
    member->join_ref = m.join_ref.value_or(m.ref.value_or(""));
    member->identity = std::move(*identity);
    const json::object& broadcast = object_at(config, "broadcast");
    member->self = flag(broadcast, "self");
    member->ack = flag(broadcast, "ack");
    const json::object& presence = object_at(config, "presence");
    member->presence = flag(presence, "enabled");
    if (auto* key = presence.if_contains("key"); key && key->is_string())
        member->presence_key = std::string(key->as_string());
    // When the client gives no presence key, or an empty one, a generated ref is used instead.
    if (member->presence_key.empty()) member->presence_key = next_ref();

    json::array described;
    if (auto* bindings = config.if_contains("postgres_changes"); bindings && bindings->is_array()) {
        if (bindings->as_array().size() > k_max_bindings_per_join)
            return refuse("a channel takes at most " + std::to_string(k_max_bindings_per_join) +
                          " postgres_changes bindings");
        // A single catalog snapshot serves every binding of this join.
        auto catalogs = m_catalogs.snapshot();
        for (const auto& binding : bindings->as_array()) {
            const json::object* b = binding.if_object();
            auto* schema = b ? b->if_contains("schema") : nullptr;
            auto* table = b ? b->if_contains("table") : nullptr;
            // The first bad binding refuses the whole join, and no binding of it is kept.
            if (!schema || !schema->is_string() || schema->as_string() != "public")
                return refuse("postgres_changes are available for schema public only");
            const db::RelationInfo* rel = nullptr;
            if (table && table->is_string()) {
                const db::Catalog* exposed = catalogs->find("public");
                rel = exposed ? exposed->relation(std::string(table->as_string())) : nullptr;
                if (!rel || rel->is_view)
                    return refuse("unknown table " + std::string(table->as_string()));
            }
            // Ids come from m_next_id, so a join refused at a later binding still uses up the ids
            // already taken. A binding without a table is checked against an empty column list, so
            // it cannot have a filter.
            auto sub = parse_subscription(binding, m_next_id++,
                                          rel ? column_names(*rel) : std::vector<std::string>{});
            if (!sub) return refuse(sub.error());
            described.push_back(describe(*sub));
            member->subs.push_back(std::move(*sub));
        }
    }

    // The access check may finish later. The lambda holds copies of the message, member and
    // described list, since m is a reference that may not outlive join.
    when_may_join(s, m.topic, member->identity, [this, s, m, member, described](Verdict v) mutable {
        if (v == Verdict::allowed) return admit(s, m, member, std::move(described));
        std::string reason(v == Verdict::busy ? k_busy : k_no_note_access);
        s->deliver(reply(m, "error", json::object{{"reason", std::move(reason)}}));
    });
}

void Hub::admit(const std::shared_ptr<Session>& s, const Message& m,
                const std::shared_ptr<Member>& member, json::array described) {
    Outgoing out;
    json::object state;
    {
        std::lock_guard lock(m_mutex);
        // Joining a topic again replaces the earlier membership, as a rejoin does.
        auto earlier = find_locked(s.get(), m.topic);
        // Replacing an earlier membership on the same topic skips the channel cap and puts that
        // membership's presence leave into out.
        if (earlier) {
            remove_locked(earlier, out);
        } else if (auto it = m_by_session.find(s.get());
                   it != m_by_session.end() && it->second.size() >= k_max_channels_per_socket) {
            std::string reason = "a connection holds at most " +
                                 std::to_string(k_max_channels_per_socket) + " channels";
            return s->deliver(reply(m, "error", json::object{{"reason", std::move(reason)}}));
        }
        m_topics[m.topic].push_back(member);
        m_by_session[s.get()].push_back(member);
        // The presence state is taken under the lock at the moment of insertion, so it matches the
        // membership the new member joined.
        if (member->presence) state = state_locked(m.topic);
    }
    // The ok reply goes out before presence_state, and both go before the leave diffs of a
    // replaced membership.
    s->deliver(reply(m, "ok", json::object{{"postgres_changes", std::move(described)}}));
    if (member->presence)
        s->deliver(Message{member->join_ref, std::nullopt, m.topic, "presence_state", state});
    send_all(out);
}

void Hub::leave(const std::shared_ptr<Session>& s, const Message& m) {
    Outgoing out;
    {
        std::lock_guard lock(m_mutex);
        if (auto member = find_locked(s.get(), m.topic)) remove_locked(member, out);
    }
    // The reply is ok even when the socket was not a member of the topic.
    s->deliver(reply(m, "ok", json::object{}));
    send_all(out);
}

void Hub::close_channel(const std::shared_ptr<Session>& s, const std::shared_ptr<Member>& member,
                        const std::string& reason) {
    Outgoing out;
    {
        std::lock_guard lock(m_mutex);
        remove_locked(member, out);
    }
    // The client gets a system error naming the sub-topic, then phx_close, and only then are the
    // presence leaves sent to other members.
    json::object system{{"extension", "system"},
                        {"status", "error"},
                        {"message", reason},
                        {"channel", std::string(sub_topic(member->topic))}};
    s->deliver(Message{member->join_ref, std::nullopt, member->topic, "system", system});
    s->deliver(Message{member->join_ref, std::nullopt, member->topic, "phx_close", json::object{}});
    send_all(out);
}

void Hub::expire_channels(const std::shared_ptr<Session>& s, std::int64_t now) {
    std::vector<std::shared_ptr<Member>> expired;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_by_session.find(s.get());
        if (it == m_by_session.end()) return;
        // An expires_at of 0 means the token never expires.
        for (const auto& member : it->second)
            if (member->identity.expires_at != 0 && member->identity.expires_at <= now)
                expired.push_back(member);
    }
    // The channels are closed after the lock is released, because close_channel takes m_mutex
    // itself.
    for (const auto& member : expired) close_channel(s, member, "Token has expired");
}

void Hub::drop(Session* s) {
    Outgoing out;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_by_session.find(s);
        if (it == m_by_session.end()) return;
        // The vector is copied because remove_locked erases from it, and may erase the map entry
        // that holds it.
        auto members = it->second;
        for (const auto& member : members) remove_locked(member, out);
    }
    send_all(out);
}

std::shared_ptr<Hub::Member> Hub::find_locked(Session* s, const std::string& topic) {
    auto it = m_by_session.find(s);
    if (it == m_by_session.end()) return nullptr;
    for (const auto& member : it->second)
        if (member->topic == topic) return member;
    return nullptr;
}

// Empty topic and session entries are erased, so the maps only hold keys that still have members.
// A member that had presence meta produces a leave diff for its topic.
void Hub::remove_locked(const std::shared_ptr<Member>& member, Outgoing& out) {
    auto erase = [&](auto& map, const auto& key) {
        auto it = map.find(key);
        if (it == map.end()) return;
        std::erase(it->second, member);
        if (it->second.empty()) map.erase(it);
    };
    erase(m_topics, member->topic);
    erase(m_by_session, member->owner);
    if (member->meta) {
        json::object leaves{
            {member->presence_key, json::object{{"metas", json::array{*member->meta}}}}};
        member->meta.reset();
        diff_locked(member->topic, {}, std::move(leaves), out);
    }
}

void Hub::dispatch(const Change& change, const json::array& columns) {
    // Shares changes start the access re-check before the change itself is matched.
    if (change.table == "shares") recheck_shared(change);
    struct Target {
        std::shared_ptr<Session> session;
        std::shared_ptr<Member> member;
        std::vector<std::int64_t> ids;
        Identity identity;
    };
    std::vector<Target> targets;
    std::int64_t now = now_seconds();
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [session, members] : m_by_session)
            for (const auto& member : members) {
                // Members without bindings, or whose token has expired, are skipped, and a session
                // that is already gone is dropped. The ids of every matching binding go into one
                // message.
                if (member->subs.empty()) continue;
                if (member->identity.expires_at != 0 && member->identity.expires_at <= now)
                    continue;
                std::vector<std::int64_t> ids;
                for (const auto& sub : member->subs)
                    if (concerns(sub, change)) ids.push_back(sub.id);
                if (ids.empty()) continue;
                if (auto s = member->session.lock())
                    targets.push_back({std::move(s), member, std::move(ids), member->identity});
            }
    }
    // One visibility check per group of callers that row-level security treats alike.
    std::unordered_map<std::string, bool> verdicts;
    // Visibility checks query the database, so they run after the lock is released and use a fresh
    // catalog snapshot.
    auto catalogs = m_catalogs.snapshot();
    for (auto& t : targets) {
        // Example: three targets in one group run may_see_change once, and the cached false or
        // true decides all three.
        auto [it, fresh] = verdicts.try_emplace(t.identity.group, false);
        if (fresh)
            it->second =
                may_see_change(m_pool, m_secrets.encryption_key, *catalogs, t.identity.who, change);
        if (!it->second) continue;
        t.session->deliver(Message{t.member->join_ref, std::nullopt, t.member->topic,
                                   "postgres_changes", change_payload(change, t.ids, columns)});
    }
}

}  // namespace orvanta::realtime
