// The realtime wire format: text messages of both protocol versions, the binary user
// broadcast frames, and the postgres_changes payload the client unpacks.
#include <gtest/gtest.h>

#include "realtime/change.hpp"
#include "realtime/protocol.hpp"

namespace orvanta::realtime {
namespace {

namespace json = boost::json;

// Builds a frame from leading byte values followed by text; each int becomes one char.
std::string bytes(std::initializer_list<int> head, std::string_view tail) {
    std::string out;
    for (int b : head) out.push_back(static_cast<char>(b));
    return out + std::string(tail);
}

// v2 messages are arrays of join_ref, ref, topic, event and payload, v1 ones objects with those
// keys; each version refuses the other's shape, a short array, a non-string topic and a non-string
// join_ref.
TEST(Protocol, DecodesBothVersions) {
    struct Case {
        Vsn vsn;
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {Vsn::v2, R"(["1","2","realtime:x","phx_join",{"config":{}}])", true},
        {Vsn::v2, R"([null,"3","phoenix","heartbeat",{}])", true},
        {Vsn::v1,
         R"({"topic":"realtime:x","event":"phx_join","payload":{},"ref":"2","join_ref":"1"})",
         true},
        {Vsn::v1, R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"3"})", true},
        {Vsn::v2, R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":"3"})", false},
        {Vsn::v1, R"([null,"3","phoenix","heartbeat",{}])", false},
        {Vsn::v2, R"([null,"3","phoenix",{}])", false},
        {Vsn::v2, R"([null,"3",7,"heartbeat",{}])", false},
        {Vsn::v2, R"([{},"3","phoenix","heartbeat",{}])", false},
        {Vsn::v2, "not json", false},
    };
    for (const auto& c : cases) {
        auto m = decode_text(c.text, c.vsn);
        EXPECT_EQ(m.has_value(), c.ok) << c.text;
        // Only cases that decoded go through the round trip.
        if (!m || !c.ok) continue;
        EXPECT_TRUE(m->ref.has_value());
        EXPECT_FALSE(m->topic.empty());
        // Encoding gives back the same message in the same version.
        auto again = decode_text(encode(*m, c.vsn).data, c.vsn);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->join_ref, m->join_ref);
        EXPECT_EQ(again->ref, m->ref);
        EXPECT_EQ(again->event, m->event);
        EXPECT_EQ(again->payload, m->payload);
    }
    // An empty vsn means v1, "2.0.0" means v2, and "3.0.0" is refused.
    EXPECT_EQ(parse_vsn(""), Vsn::v1);
    EXPECT_EQ(parse_vsn("2.0.0"), Vsn::v2);
    EXPECT_FALSE(parse_vsn("3.0.0"));
}

// The reply keeps join_ref "1", ref "2" and the topic, with event phx_reply and a payload of
// status and response.
TEST(Protocol, ReplyEchoesRefs) {
    Message join{"1", "2", "realtime:room", "phx_join", json::object{}};
    EXPECT_EQ(encode(reply(join, "ok", json::object{}), Vsn::v2).data,
              R"(["1","2","realtime:room","phx_reply",{"status":"ok","response":{}}])");
}

// Worked example: lengths 1, 2, 5, 3, 2 cut the text into "5", "12", "topic", "msg" and metadata
// "{}"; the rest, {"a":1}, is the payload.
TEST(Protocol, DecodesBinaryBroadcastPush) {
    // kind 3, lengths of join_ref, ref, topic, event, metadata, then the encoding (1 = JSON)
    auto push = decode_binary(bytes({3, 1, 2, 5, 3, 2, 1}, "512topicmsg{}{\"a\":1}"));
    ASSERT_TRUE(push);
    EXPECT_EQ(push->join_ref, "5");
    EXPECT_EQ(push->ref, "12");
    EXPECT_EQ(push->topic, "topic");
    EXPECT_EQ(push->event, "msg");
    EXPECT_EQ(push->payload, "{\"a\":1}");
    // A JSON payload must be JSON: receivers parse it.
    EXPECT_FALSE(decode_binary(bytes({3, 1, 2, 5, 3, 0, 1}, "512topicmsg{\"a\":1")));

    // Zero lengths for join_ref and ref leave ref empty; after "room" and "msg" the rest is the
    // payload.
    auto json_push = decode_binary(bytes({3, 0, 0, 4, 3, 0, 1}, "roommsg{\"a\":1}"));
    ASSERT_TRUE(json_push);
    EXPECT_FALSE(json_push->ref);
    EXPECT_EQ(json_push->payload, "{\"a\":1}");
    // Encoding byte 0 marks a raw payload, which need not be JSON and is flagged as not JSON.
    auto raw = decode_binary(bytes({3, 0, 0, 4, 3, 0, 0}, "roommsg\x01\x02"));
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->json);
    // Other kinds, unknown encodings and lengths past the end are refused.
    EXPECT_FALSE(decode_binary(bytes({0, 0, 0, 4, 3, 0, 1}, "roommsg{}")));
    EXPECT_FALSE(decode_binary(bytes({3, 0, 0, 4, 3, 0, 2}, "roommsg{}")));
    // A topic length of 50 runs past the end of the 9-byte tail.
    EXPECT_FALSE(decode_binary(bytes({3, 0, 0, 50, 3, 0, 1}, "roommsg{}")));
}

// Worked example: v2 gives a binary frame of kind 4, topic length 13 for "realtime:room", event
// length 7 for "message", a 0, then encoding 1 for JSON.
TEST(Protocol, EncodesBroadcastPerVersion) {
    Broadcast b{std::nullopt, std::nullopt, "realtime:room", "message", R"({"x":1})", true};
    auto binary = encode_broadcast(b, Vsn::v2);
    ASSERT_TRUE(binary);
    EXPECT_TRUE(binary->binary);
    EXPECT_EQ(binary->data, bytes({4, 13, 7, 0, 1}, "realtime:roommessage{\"x\":1}"));
    auto text = encode_broadcast(b, Vsn::v1);
    ASSERT_TRUE(text);
    // v1 has no binary frames, so the broadcast becomes a "broadcast" text event whose payload
    // nests the event name and the parsed payload.
    EXPECT_EQ(
        json::parse(text->data),
        json::parse(R"({"join_ref":null,"ref":null,"topic":"realtime:room","event":"broadcast",
                  "payload":{"type":"broadcast","event":"message","payload":{"x":1}}})"));
    b.json = false;
    // A non-JSON payload cannot go as v1 text; under v2 it goes with encoding byte 0 at index 4.
    EXPECT_FALSE(encode_broadcast(b, Vsn::v1));
    EXPECT_EQ(encode_broadcast(b, Vsn::v2)->data[4], 0);

    // A text broadcast gives back its inner event and its payload serialized as text, here "[1]".
    auto from_json = broadcast_from_message(*decode_text(
        R"(["1","4","realtime:room","broadcast",{"type":"broadcast","event":"e","payload":[1]}])",
        Vsn::v2));
    ASSERT_TRUE(from_json);
    EXPECT_EQ(from_json->event, "e");
    EXPECT_EQ(from_json->payload, "[1]");
}

// The payload wraps the change with the matching subscription ids 3 and 9 and the column list;
// eventType repeats type, and errors is null here.
TEST(Protocol, ChangePayloadHasTheClientsShape) {
    auto change = parse_change(
        R"({"schema":"public","table":"profiles","type":"UPDATE","record":{"id":"a","ai_credits":4},
            "old_record":{"id":"a","ai_credits":5},"commit_timestamp":"2024-05-01T10:00:00Z"})");
    ASSERT_TRUE(change);
    json::array columns{json::object{{"name", "id"}, {"type", "uuid"}}};
    auto payload = change_payload(*change, {3, 9}, columns);
    EXPECT_EQ(payload, json::parse(R"({"ids":[3,9],"data":{"schema":"public","table":"profiles",
        "commit_timestamp":"2024-05-01T10:00:00Z","type":"UPDATE","eventType":"UPDATE",
        "columns":[{"name":"id","type":"uuid"}],"record":{"id":"a","ai_credits":4},
        "old_record":{"id":"a","ai_credits":5},"errors":null}})"));

    // A DELETE has a null record; with the truncated flag set, errors holds one entry.
    auto deleted = parse_change(
        R"({"schema":"public","table":"t","type":"DELETE","record":null,"old_record":{"id":"a"},
            "commit_timestamp":"x","truncated":true})");
    ASSERT_TRUE(deleted);
    auto data = change_payload(*deleted, {1}, {}).at("data").as_object();
    EXPECT_TRUE(data.at("record").is_null());
    EXPECT_EQ(data.at("errors").as_array().size(), 1u);
    // TRUNCATE changes and non-object input are refused.
    EXPECT_FALSE(parse_change(R"({"schema":"public","table":"t","type":"TRUNCATE"})"));
    EXPECT_FALSE(parse_change("[]"));
}

}  // namespace
}  // namespace orvanta::realtime
