// Phoenix channel messages to and from frames. The binary layouts are the client's user
// broadcast push (kind 3) and user broadcast (kind 4): a header of byte lengths, the short
// strings, then the payload bytes.
#include "realtime/protocol.hpp"

namespace orvanta::realtime {
namespace json = boost::json;

namespace {

// The frame kind is the first byte: only kind 3 is decoded and only kind 4 is encoded.
constexpr unsigned char k_user_broadcast_push = 3;
constexpr unsigned char k_user_broadcast = 4;
// Binary-frame encoding byte: 0 means raw payload bytes, 1 means JSON text.
constexpr unsigned char k_binary_encoding = 0;
constexpr unsigned char k_json_encoding = 1;

// `ok` is only ever cleared, never set, so one flag shared by the join_ref and ref calls rejects
// the message if either has a wrong type. A ref of 7 becomes "7"; a ref of true or 1.5 fails.
std::optional<std::string> optional_string(const json::value& v, bool& ok) {
    if (v.is_null()) return std::nullopt;
    if (v.is_string()) return std::string(v.as_string());
    // Refs are strings in practice; numbers are accepted and kept as their text.
    if (v.is_int64()) return std::to_string(v.as_int64());
    ok = false;
    return std::nullopt;
}

json::value optional_value(const std::optional<std::string>& s) {
    return s ? json::value(*s) : json::value(nullptr);
}

}  // namespace

std::optional<Vsn> parse_vsn(std::string_view text) {
    // A socket without a vsn parameter speaks 1.0.0.
    if (text.empty() || text == "1.0.0") return Vsn::v1;
    if (text == "2.0.0") return Vsn::v2;
    return std::nullopt;
}

std::optional<Message> decode_text(std::string_view text, Vsn vsn) {
    boost::system::error_code ec;
    json::value v = json::parse(text, ec);
    if (ec) return std::nullopt;
    // Both layouts resolve to these five pointers so the checks below are shared.
    const json::value *join_ref, *ref, *topic, *event, *payload;
    if (vsn == Vsn::v2) {
        auto* a = v.if_array();
        // Version 2.0.0 requires exactly five elements; a shorter or longer array is rejected, not
        // padded.
        if (!a || a->size() != 5) return std::nullopt;
        join_ref = &(*a)[0];
        ref = &(*a)[1];
        topic = &(*a)[2];
        event = &(*a)[3];
        payload = &(*a)[4];
    } else {
        auto* o = v.if_object();
        if (!o) return std::nullopt;
        // Missing fields of a 1.0.0 object read as JSON null, which yields nullopt refs and a null
        // payload.
        static const json::value null_value;
        auto field = [&](const char* name) {
            auto* f = o->if_contains(name);
            return f ? f : &null_value;
        };
        join_ref = field("join_ref");
        ref = field("ref");
        topic = field("topic");
        event = field("event");
        payload = field("payload");
    }
    // Topic and event must be strings; the payload may be any JSON value and is copied as is.
    if (!topic->is_string() || !event->is_string()) return std::nullopt;
    bool ok = true;
    Message m{optional_string(*join_ref, ok), optional_string(*ref, ok),
              std::string(topic->as_string()), std::string(event->as_string()), *payload};
    if (!ok) return std::nullopt;
    return m;
}

std::optional<Broadcast> decode_binary(std::string_view bytes) {
    constexpr std::size_t header = 7;
    // Seven header bytes: the kind, five one-byte lengths, then the encoding byte.
    if (bytes.size() < header || static_cast<unsigned char>(bytes[0]) != k_user_broadcast_push)
        return std::nullopt;
    std::size_t lengths[5];
    for (int i = 0; i < 5; ++i) lengths[i] = static_cast<unsigned char>(bytes[1 + i]);
    auto encoding = static_cast<unsigned char>(bytes[6]);
    if (encoding != k_binary_encoding && encoding != k_json_encoding) return std::nullopt;
    std::size_t offset = header;
    std::string_view parts[5];
    for (int i = 0; i < 5; ++i) {
        // Comparing against the bytes left rather than adding to offset cannot overflow, since
        // offset never passes size. With lengths {1,1,4,2,0}, the five parts end at byte 15 and
        // the payload is everything from there on.
        if (bytes.size() - offset < lengths[i]) return std::nullopt;
        parts[i] = bytes.substr(offset, lengths[i]);
        offset += lengths[i];
    }
    Broadcast b;
    // An empty ref in the binary layout means no ref, so the sender gets no reply.
    if (!parts[0].empty()) b.join_ref = std::string(parts[0]);
    if (!parts[1].empty()) b.ref = std::string(parts[1]);
    // The fifth part is read only to advance the offset; it is not kept in the Broadcast.
    b.topic = std::string(parts[2]);
    b.event = std::string(parts[3]);
    b.payload = std::string(bytes.substr(offset));
    b.json = encoding == k_json_encoding;
    if (b.json) {
        boost::system::error_code ec;
        // JSON payloads are parsed only to reject invalid text; the result is discarded and the
        // bytes are kept as sent, which lets encode_broadcast parse them later without an error
        // code.
        json::parse(b.payload, ec);
        if (ec) return std::nullopt;
    }
    return b;
}

std::optional<Broadcast> broadcast_from_message(const Message& m) {
    auto* o = m.payload.if_object();
    if (!o) return std::nullopt;
    auto* event = o->if_contains("event");
    if (!event || !event->is_string()) return std::nullopt;
    auto* payload = o->if_contains("payload");
    // A JSON "broadcast" message without an inner payload forwards "{}"; its payload is always
    // marked JSON.
    return Broadcast{m.join_ref,
                     m.ref,
                     m.topic,
                     std::string(event->as_string()),
                     payload ? json::serialize(*payload) : std::string("{}"),
                     true};
}

// Message frames are always text; only encode_broadcast produces binary frames.
Frame encode(const Message& m, Vsn vsn) {
    if (vsn == Vsn::v2) {
        json::array a{optional_value(m.join_ref), optional_value(m.ref), json::string(m.topic),
                      json::string(m.event), m.payload};
        return {json::serialize(a), false};
    }
    json::object o{{"join_ref", optional_value(m.join_ref)},
                   {"ref", optional_value(m.ref)},
                   {"topic", m.topic},
                   {"event", m.event},
                   {"payload", m.payload}};
    return {json::serialize(o), false};
}

std::optional<Frame> encode_broadcast(const Broadcast& b, Vsn vsn) {
    if (vsn == Vsn::v1) {
        if (!b.json) return std::nullopt;
        json::object payload{
            {"type", "broadcast"}, {"event", b.event}, {"payload", json::parse(b.payload)}};
        return encode(Message{std::nullopt, std::nullopt, b.topic, "broadcast", payload}, vsn);
    }
    // The client reads these lengths as single bytes; longer names never reach here because
    // topics and events arrive through the same one-byte lengths or are checked at join.
    if (b.topic.size() > 255 || b.event.size() > 255) return std::nullopt;
    // The v2 header is five bytes: kind 4, topic length, event length, metadata length, encoding.
    // Topic "room:1" and event "msg" with JSON give 04 06 03 00 01, then the nine name bytes, then
    // the payload.
    Frame f{std::string(), true};
    f.data.reserve(5 + b.topic.size() + b.event.size() + b.payload.size());
    f.data.push_back(static_cast<char>(k_user_broadcast));
    f.data.push_back(static_cast<char>(b.topic.size()));
    f.data.push_back(static_cast<char>(b.event.size()));
    f.data.push_back(0);  // no metadata
    f.data.push_back(static_cast<char>(b.json ? k_json_encoding : k_binary_encoding));
    f.data += b.topic;
    f.data += b.event;
    f.data += b.payload;
    return f;
}

// The reply copies the join_ref and ref of the request, which is what the client matches it by.
Message reply(const Message& to, std::string_view status, json::value response) {
    return Message{to.join_ref, to.ref, to.topic, "phx_reply",
                   json::object{{"status", status}, {"response", std::move(response)}}};
}

}  // namespace orvanta::realtime
