// Broadcast and presence fan-out. A broadcast is encoded at most once per protocol version and
// the same frame is queued on every receiving socket.
#include <sodium.h>

#include <array>

#include "realtime/hub.hpp"
#include "realtime/hub_member.hpp"

namespace orvanta::realtime {
namespace json = boost::json;

// Collects the receivers under the mutex but encodes and delivers after releasing it, so no frame
// is built or queued while the registry is locked.
void Hub::on_broadcast(const std::shared_ptr<Session>& s, Broadcast b) {
    std::vector<std::pair<std::shared_ptr<Session>, Vsn>> receivers;
    // `joined` and `signed_in` are kept apart only to choose which error reply the sender gets.
    bool joined = false, signed_in = false;
    {
        std::lock_guard lock(m_mutex);
        auto sender = find_locked(s.get(), b.topic);
        joined = sender != nullptr;
        // Sending needs a user (or the service): the anonymous key is public, so a socket
        // holding only it could otherwise speak on any channel.
        signed_in = joined && (!sender->identity.who.user_id.empty() ||
                               sender->identity.who.role == "service_role");
        // A sender that is not signed in collects no receivers at all, so nothing is encoded for
        // it below.
        if (signed_in)
            for (const auto& member : m_topics[b.topic]) {
                // The sender hears its own broadcast only if it joined with `self` set.
                if (member == sender && !sender->self) continue;
                // Members whose socket is already gone are skipped rather than removed here;
                // `drop` takes them out of the registry.
                if (auto session = member->session.lock())
                    receivers.emplace_back(std::move(session), member->vsn);
            }
    }
    Message request{b.join_ref, b.ref, b.topic, "broadcast", nullptr};
    if (!joined) {
        if (b.ref) s->deliver(reply(request, "error", json::object{{"reason", "unmatched topic"}}));
        return;
    }
    if (!signed_in) {
        if (b.ref)
            s->deliver(reply(request, "error",
                             json::object{{"reason", "broadcast needs a signed-in user"}}));
        return;
    }
    // One cached frame per protocol version, indexed by the enum's value (v1 is 0, v2 is 1). Ten
    // v2 receivers share a single encoded frame.
    std::array<SharedFrame, 2> frames;
    for (auto& [session, vsn] : receivers) {
        auto& frame = frames[static_cast<int>(vsn)];
        if (!frame) {
            auto encoded = encode_broadcast(b, vsn);
            // Encoding fails for a v1 receiver of a binary payload; that receiver is skipped while
            // the others still get the frame. A failure is not cached, so each such receiver
            // retries it.
            if (!encoded) continue;
            frame = std::make_shared<const Frame>(std::move(*encoded));
        }
        session->deliver(frame);
    }
    // The ok reply is sent even when some receivers were skipped or there were none.
    if (b.ref) s->deliver(reply(request, "ok", json::object{}));
}

void Hub::presence(const std::shared_ptr<Session>& s, const Message& m) {
    static const json::object empty;
    // A payload that is not an object is treated as empty, which makes the event unknown.
    const json::object& payload = m.payload.is_object() ? m.payload.as_object() : empty;
    auto* event = payload.if_contains("event");
    bool track = event && event->is_string() && event->as_string() == "track";
    bool untrack = event && event->is_string() && event->as_string() == "untrack";
    Outgoing out;
    std::optional<Message> state;
    bool joined = false;
    // Any other event never takes the lock and leaves `joined` false, which gives the "unknown
    // presence event" reply.
    if (track || untrack) {
        std::lock_guard lock(m_mutex);
        auto member = find_locked(s.get(), m.topic);
        joined = member != nullptr;
        if (member) {
            // Tracking without having asked for presence at join still needs the full state
            // first, or the client holds every diff back.
            if (track && !member->presence) {
                // Turned on before diff_locked runs, so the tracking member also receives its own
                // join diff after the state.
                member->presence = true;
                state = Message{member->join_ref, std::nullopt, m.topic, "presence_state",
                                state_locked(m.topic)};
            }
            // Re-tracking is a leave of the old meta plus a join of the new one under the same
            // key; untracking with nothing tracked yields neither, so no diff is sent.
            json::object leaves, joins;
            if (member->meta)
                leaves[member->presence_key] =
                    json::object{{"metas", json::array{std::move(*member->meta)}}};
            member->meta.reset();
            if (track) {
                auto* fields = payload.if_contains("payload");
                // The meta is a copy of the client's inner payload object, or empty when that is
                // absent or not an object.
                json::object meta = fields && fields->is_object() ? fields->as_object() : empty;
                // A fresh phx_ref per track tells one meta apart from another under the same
                // presence key.
                meta["phx_ref"] = next_ref();
                member->meta = meta;
                joins[member->presence_key] = json::object{{"metas", json::array{meta}}};
            }
            if (!joins.empty() || !leaves.empty())
                diff_locked(m.topic, std::move(joins), std::move(leaves), out);
        }
    }
    if (!joined) {
        if (m.ref)
            s->deliver(reply(
                m, "error",
                json::object{
                    {"reason", track || untrack ? "unmatched topic" : "unknown presence event"}}));
        return;
    }
    // The state is delivered before the diffs, and both go through the same per-socket queue, so
    // the client never sees a diff before the state it applies to.
    if (state) s->deliver(*state);
    for (auto& [session, frame] : out) session->deliver(std::move(frame));
    if (m.ref) s->deliver(reply(m, "ok", json::object{}));
}

// Runs under the mutex and only fills `out`; the caller delivers after unlocking.
void Hub::diff_locked(const std::string& topic, json::object joins, json::object leaves,
                      Outgoing& out) {
    auto it = m_topics.find(topic);
    if (it == m_topics.end()) return;
    Message diff{std::nullopt, std::nullopt, topic, "presence_diff",
                 json::object{{"joins", std::move(joins)}, {"leaves", std::move(leaves)}}};
    std::array<SharedFrame, 2> frames;
    for (const auto& member : it->second) {
        if (!member->presence) continue;
        auto session = member->session.lock();
        if (!session) continue;
        auto& frame = frames[static_cast<int>(member->vsn)];
        // Encoded at most once per protocol version for the whole topic.
        if (!frame) frame = std::make_shared<const Frame>(encode(diff, member->vsn));
        out.emplace_back(std::move(session), frame);
    }
}

// Members sharing a presence_key are merged: two tracked members with key "k" give {"k": {"metas":
// [m1, m2]}}. Members with no meta are left out.
json::object Hub::state_locked(const std::string& topic) {
    json::object state;
    auto it = m_topics.find(topic);
    if (it == m_topics.end()) return state;
    for (const auto& member : it->second) {
        if (!member->meta) continue;
        auto& entry = state[member->presence_key];
        if (!entry.is_object()) entry = json::object{{"metas", json::array{}}};
        entry.as_object()["metas"].as_array().push_back(*member->meta);
    }
    return state;
}

std::string Hub::next_ref() {
    // A random version-4 UUID: presence keys and refs must not be guessable across sockets.
    std::array<unsigned char, 16> b;
    // Sixteen bytes from libsodium's random generator.
    randombytes_buf(b.data(), b.size());
    // Sets the version nibble to 4: a byte of 0xab becomes 0x4b, so the third group of the text
    // always starts with '4'.
    b[6] = (b[6] & 0x0f) | 0x40;
    // Sets the variant bits 10: a byte of 0xff becomes 0xbf.
    b[8] = (b[8] & 0x3f) | 0x80;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < b.size(); ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 layout, 36 characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[b[i] >> 4]);
        out.push_back(hex[b[i] & 15]);
    }
    return out;
}

}  // namespace orvanta::realtime
