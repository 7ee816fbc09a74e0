// Re-checks of a member's right to its channel after the join: a refreshed token must be valid
// and of the same user, and a note's channel keeps only those who may still read the note,
// checked again on every refresh and whenever one of the note's shares is removed or changed.
// A socket's checks run on the query pool; the change feed's on its own thread.
#include <spdlog/spdlog.h>

#include "realtime/hub.hpp"
#include "realtime/hub_member.hpp"

namespace orvanta::realtime {
namespace json = boost::json;

bool Hub::may_join(const std::string& topic, const Identity& who) {
    auto note = note_of_topic(topic);
    return !note || may_read_note(m_pool, m_secrets.encryption_key, who.who, *note);
}

void Hub::when_may_join(const std::shared_ptr<Session>& s, const std::string& topic,
                        const Identity& who, std::function<void(Verdict)> then) {
    auto note = note_of_topic(topic);
    if (!note) return then(Verdict::allowed);
    auto hold = s->hold_reads();
    auto check = [this, s, hold, who = who.who, note = std::move(*note), then]() mutable {
        Verdict v = Verdict::refused;
        try {
            if (may_read_note(m_pool, m_secrets.encryption_key, who, note)) v = Verdict::allowed;
        } catch (const std::exception& e) {
            spdlog::error("realtime: checking a note's reader failed: {}", e.what());
        }
        s->post([s, hold = std::move(hold), then = std::move(then), v] {
            if (!s->open()) return;
            try {
                then(v);
            } catch (const std::exception& e) {
                spdlog::error("realtime: handling a message failed: {}", e.what());
            }
        });
    };
    if (!m_checks.try_post(std::move(check))) then(Verdict::busy);
}

bool Hub::still_member(const std::shared_ptr<Session>& s, const std::shared_ptr<Member>& member) {
    std::lock_guard lock(m_mutex);
    return find_locked(s.get(), member->topic) == member;
}

void Hub::refresh_token(const std::shared_ptr<Session>& s, const Message& m) {
    std::shared_ptr<Member> member;
    Identity current;
    {
        std::lock_guard lock(m_mutex);
        member = find_locked(s.get(), m.topic);
        if (member) current = member->identity;
    }
    if (!member) return;
    auto* token =
        m.payload.is_object() ? m.payload.as_object().if_contains("access_token") : nullptr;
    if (!token || !token->is_string()) return;
    auto identity = verify_token(s->api_key(), std::string(token->as_string()),
                                 m_secrets.jwt_secret, now_seconds());
    if (!identity) return close_channel(s, member, identity.error());
    // A channel joined by a user stays that user's; one joined with the API key may sign in.
    if (!current.who.user_id.empty() && identity->who.user_id != current.who.user_id)
        return close_channel(s, member, "The token belongs to another user");
    when_may_join(s, m.topic, *identity, [this, s, m, member, identity = *identity](Verdict v) {
        if (!still_member(s, member)) return;
        if (v == Verdict::refused) return close_channel(s, member, std::string(k_no_note_access));
        // Too busy to check: the channel keeps its current token, which expires on its own.
        if (v == Verdict::busy) {
            if (m.ref) s->deliver(reply(m, "error", json::object{{"reason", k_busy}}));
            return;
        }
        {
            std::lock_guard lock(m_mutex);
            member->identity = identity;
        }
        if (m.ref) s->deliver(reply(m, "ok", json::object{}));
    });
}

void Hub::recheck_shared(const Change& change) {
    // The share as it was: its recipient is the one who may have lost access.
    auto* type = change.old_record.if_contains("resource_type");
    auto* id = change.old_record.if_contains("resource_id");
    if (!type || !type->is_string() || type->as_string() != "note" || !id || !id->is_string())
        return;
    const std::string note(id->as_string());
    std::vector<std::shared_ptr<Member>> members;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [session, joined] : m_by_session)
            for (const auto& member : joined)
                if (note_of_topic(member->topic) == note) members.push_back(member);
    }
    for (const auto& member : members) {
        Identity identity;
        {
            std::lock_guard lock(m_mutex);
            identity = member->identity;
        }
        if (may_join(member->topic, identity)) continue;
        if (auto s = member->session.lock())
            close_channel(s, member, std::string(k_no_note_access));
    }
}

}  // namespace orvanta::realtime
