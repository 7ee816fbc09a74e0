// Contract tests of the OpenAI-compatible client against a loopback fake that answers in the
// documented wire format: request shape, usage counts, error bodies, 401 and 429 with
// Retry-After, and transport failures.
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "ai/providers/clients.hpp"
#include "loopback_server.hpp"

namespace json = boost::json;
using namespace orvanta::ai::providers;
using orvanta::testing::CannedReply;
using orvanta::testing::LoopbackServer;
using orvanta::testing::SeenRequest;

namespace {

// The request every chat test sends; only model, system and user are set.
ChatRequest sample_chat() {
    ChatRequest r;
    r.model = "gpt-4-turbo";
    r.system = "Answer in JSON.";
    r.user = "Break down: ship the release";
    return r;
}

}  // namespace

// Checks both directions: what the client reads from a documented answer, and the shape of the
// request it posted.
TEST(OpenAiChat, SendsTheDocumentedRequestAndReadsContentAndUsage) {
    LoopbackServer fake([](const SeenRequest&) {
        // The message content is itself JSON text, so the answer's text is expected to be the
        // unescaped {"subtasks":[]}.
        return CannedReply{200, R"({"id":"chatcmpl-1","object":"chat.completion",
            "choices":[{"index":0,"message":{"role":"assistant","content":"{\"subtasks\":[]}"},
            "finish_reason":"stop"}],"usage":{"prompt_tokens":42,"completion_tokens":17,
            "total_tokens":59}})"};
    });
    // The base URL ends in "/v1/", yet the target asserted below has a single slash before
    // "chat/completions", so the join must not double it.
    auto answer = openai::chat({fake.base_url() + "/v1/", "sk-test", 5}, sample_chat());
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer->text, R"({"subtasks":[]})");
    // prompt_tokens 42 becomes input_tokens and completion_tokens 17 becomes output_tokens;
    // total_tokens 59 is not checked.
    EXPECT_EQ(answer->usage.input_tokens, 42);
    EXPECT_EQ(answer->usage.output_tokens, 17);

    auto seen = fake.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].target, "/v1/chat/completions");
    // The fake lower-cases header names, hence the lookup by "authorization".
    EXPECT_EQ(seen[0].headers["authorization"], "Bearer sk-test");
    auto body = json::parse(seen[0].body).as_object();
    EXPECT_EQ(body["model"], "gpt-4-turbo");
    EXPECT_EQ(body["response_format"].as_object()["type"], "json_object");
    auto& messages = body["messages"].as_array();
    // Exactly two messages, system first and then the user text from sample_chat.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].as_object().at("role"), "system");
    EXPECT_EQ(messages[1].as_object().at("content"), "Break down: ship the release");
}

// Each case pairs an HTTP status and body with the expected error kind, Retry-After value and a
// fragment the error message must contain.
TEST(OpenAiChat, MapsErrorAnswersToKinds) {
    struct Case {
        int status;
        const char* body;
        std::vector<std::pair<std::string, std::string>> headers;
        ProviderError::kind kind;
        std::optional<int> retry_after;
        const char* message_part;
    };
    // The 503 body is plain text, not JSON, so the only fragment expected in the message is the
    // status "503".
    std::vector<Case> cases = {
        {401,
         R"({"error":{"message":"Incorrect API key provided: sk-bad.","type":"invalid_request_error","code":"invalid_api_key"}})",
         {},
         ProviderError::kind::unauthorized,
         std::nullopt,
         "Incorrect API key"},
        {429,
         R"({"error":{"message":"Rate limit reached for requests","type":"requests","code":"rate_limit_exceeded"}})",
         {{"Retry-After", "20"}},
         ProviderError::kind::rate_limited,
         20,
         "Rate limit reached"},
        {400,
         R"({"error":{"message":"Invalid model","type":"invalid_request_error"}})",
         {},
         ProviderError::kind::bad_request,
         std::nullopt,
         "Invalid model"},
        {503, "upstream unavailable", {}, ProviderError::kind::unavailable, std::nullopt, "503"},
    };
    for (const auto& c : cases) {
        // Each case gets its own fake; the lambda captures c by reference, which lives for the
        // whole loop body where the fake is used.
        LoopbackServer fake([&](const SeenRequest&) {
            return CannedReply{c.status, c.body, c.headers};
        });
        auto answer = openai::chat({fake.base_url(), "sk-bad", 5}, sample_chat());
        ASSERT_FALSE(answer) << c.status;
        EXPECT_EQ(answer.error().what, c.kind) << c.status;
        // The HTTP status is kept on the error for every case.
        EXPECT_EQ(answer.error().status, c.status);
        // Only the 429 case sends Retry-After "20", so only it expects 20; the others expect no
        // value.
        EXPECT_EQ(answer.error().retry_after_seconds, c.retry_after) << c.status;
        EXPECT_NE(answer.error().message.find(c.message_part), std::string::npos)
            << answer.error().message;
    }
}

// A non-JSON body, an empty choices array and a message without content must each be bad_answer
// even though the status is 200.
TEST(OpenAiChat, RejectsSuccessBodiesItCannotRead) {
    for (const char* body : {"not json", R"({"choices":[]})", R"({"choices":[{"message":{}}]})"}) {
        LoopbackServer fake([&](const SeenRequest&) { return CannedReply{200, body}; });
        auto answer = openai::chat({fake.base_url(), "k", 5}, sample_chat());
        ASSERT_FALSE(answer) << body;
        EXPECT_EQ(answer.error().what, ProviderError::kind::bad_answer) << body;
    }
}

// An empty key must leave the Authorization header out entirely.
TEST(OpenAiChat, KeylessServerGetsNoAuthorizationHeader) {
    LoopbackServer fake([](const SeenRequest&) {
        return CannedReply{200, R"({"choices":[{"message":{"content":"ok"}}]})"};
    });
    ASSERT_TRUE(openai::chat({fake.base_url(), "", 5}, sample_chat()));
    // count checks presence, so an Authorization header with an empty value would also fail.
    EXPECT_EQ(fake.requests()[0].headers.count("authorization"), 0u);
}

// The fake is built and destroyed in an inner scope, so the URL names a loopback port with nothing
// listening; the error kind is unavailable and status is 0, since no HTTP answer came.
TEST(OpenAiChat, UnreachableServerIsUnavailable) {
    std::string dead;
    {
        LoopbackServer fake([](const SeenRequest&) { return CannedReply{}; });
        dead = fake.base_url();
    }
    auto answer = openai::chat({dead, "k", 2}, sample_chat());
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().what, ProviderError::kind::unavailable);
    EXPECT_EQ(answer.error().status, 0);
}

// The fake lists index 1 before index 0; the client must place each vector by its index field, not
// by position.
TEST(OpenAiEmbeddings, PutsVectorsBackInInputOrder) {
    LoopbackServer fake([](const SeenRequest&) {
        // The documented answer carries an index per item; order is not guaranteed.
        return CannedReply{200, R"({"object":"list","data":[
            {"object":"embedding","index":1,"embedding":[0.5,-0.5]},
            {"object":"embedding","index":0,"embedding":[1,0]}],
            "model":"text-embedding-3-small","usage":{"prompt_tokens":8,"total_tokens":8}})"};
    });
    auto answer = openai::embed({fake.base_url(), "k", 5}, "text-embedding-3-small", {"a", "b"});
    ASSERT_TRUE(answer) << answer.error().message;
    ASSERT_EQ(answer->vectors.size(), 2u);
    // Vector 0 is [1,0], which came second in the body.
    EXPECT_EQ(answer->vectors[0], (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(answer->vectors[1], (std::vector<float>{0.5f, -0.5f}));
    // input_tokens comes from prompt_tokens 8.
    EXPECT_EQ(answer->usage.input_tokens, 8);
    auto body = json::parse(fake.requests()[0].body).as_object();
    // This base URL has no path, so the target is just "/embeddings".
    EXPECT_EQ(fake.requests()[0].target, "/embeddings");
    EXPECT_EQ(body["input"].as_array().size(), 2u);
}

// Two inputs but one item, index 0, in data; the missing index 1 makes the answer bad_answer.
TEST(OpenAiEmbeddings, MissingItemIsABadAnswer) {
    LoopbackServer fake([](const SeenRequest&) {
        return CannedReply{200, R"({"data":[{"index":0,"embedding":[1]}]})"};
    });
    auto answer = openai::embed({fake.base_url(), "k", 5}, "m", {"a", "b"});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().what, ProviderError::kind::bad_answer);
}

// The audio goes up as multipart form data; text, language and segments are read back from the
// answer.
TEST(OpenAiTranscription, UploadsMultipartAndKeepsSegments) {
    LoopbackServer fake([](const SeenRequest&) {
        return CannedReply{200, R"({"task":"transcribe","language":"french","duration":2.5,
            "text":"Bonjour à tous","segments":[{"id":0,"seek":0,"start":0.0,"end":2.5,
            "text":"Bonjour à tous","tokens":[1,2],"temperature":0.0}]})"};
    });
    // The content is given with an explicit length of 9 so the string holds exactly those bytes.
    FilePart audio{"file", "audio.webm", "audio/webm", std::string("\x1a\x45\xdf\xa3 fake", 9)};
    auto answer = openai::transcribe({fake.base_url(), "k", 5}, "whisper-1", audio);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer->text, "Bonjour à tous");
    EXPECT_EQ(answer->language, "french");
    ASSERT_EQ(answer->segments.size(), 1u);
    EXPECT_EQ(answer->segments[0].as_object().at("end").as_double(), 2.5);
    // Segments are kept, but each one's "tokens" field is dropped.
    EXPECT_FALSE(answer->segments[0].as_object().contains("tokens"));

    auto seen = fake.requests()[0];
    EXPECT_EQ(seen.target, "/audio/transcriptions");
    // The posted content type must carry a multipart boundary.
    EXPECT_NE(seen.headers["content-type"].find("multipart/form-data; boundary="),
              std::string::npos);
    // The model travels as its own form field named "model".
    EXPECT_NE(seen.body.find("name=\"model\"\r\n\r\nwhisper-1"), std::string::npos);
    EXPECT_NE(seen.body.find("filename=\"audio.webm\""), std::string::npos);
    // The body must ask for "verbose_json" somewhere.
    EXPECT_NE(seen.body.find("verbose_json"), std::string::npos);
}
