// The wire format of the Phoenix channel protocol as the realtime client speaks it: version
// 1.0.0 sends JSON objects {join_ref, ref, topic, event, payload}, version 2.0.0 sends JSON
// arrays [join_ref, ref, topic, event, payload] plus binary frames for user broadcasts.
// Pure encoding and decoding, no sockets.
#pragma once

#include <boost/json.hpp>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::realtime {

enum class Vsn { v1, v2 };

/// Reads the socket's `vsn` parameter: "2.0.0" or the default 1.0.0; nullopt for others.
std::optional<Vsn> parse_vsn(std::string_view text);

struct Message {
    std::optional<std::string> join_ref;
    std::optional<std::string> ref;
    std::string topic;
    std::string event;
    boost::json::value payload;
};

/// One frame to write: text or binary.
struct Frame {
    std::string data;
    bool binary = false;
};
using SharedFrame = std::shared_ptr<const Frame>;

/// A user broadcast: the client's own event name and its payload, kept as bytes so a fan-out
/// forwards them without re-encoding. `json` payloads are valid JSON text.
struct Broadcast {
    std::optional<std::string> join_ref;
    std::optional<std::string> ref;
    std::string topic;
    std::string event;
    std::string payload;
    bool json = true;
};

/// Decodes a text frame; nullopt when it is not a well-formed message.
std::optional<Message> decode_text(std::string_view text, Vsn vsn);

/// Decodes a binary user-broadcast push (version 2.0.0); nullopt for any other binary frame.
std::optional<Broadcast> decode_binary(std::string_view bytes);

/// A "broadcast" message sent as JSON, {type, event, payload}, as a Broadcast; nullopt when
/// its payload lacks the event name.
std::optional<Broadcast> broadcast_from_message(const Message& m);

Frame encode(const Message& m, Vsn vsn);

/// The frame that delivers `b` to a client speaking `vsn`: a binary user broadcast for 2.0.0,
/// a JSON "broadcast" message for 1.0.0 (nullopt there for binary payloads, which 1.0.0 cannot
/// carry).
std::optional<Frame> encode_broadcast(const Broadcast& b, Vsn vsn);

/// A phx_reply to `to` with {status, response}.
Message reply(const Message& to, std::string_view status, boost::json::value response);

}  // namespace orvanta::realtime
