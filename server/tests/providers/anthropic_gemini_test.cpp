// Contract tests of the Anthropic messages and Gemini generateContent clients against loopback
// fakes answering in each documented format, including their error and rate-limit answers.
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
ChatRequest sample_chat(std::string model) {
    ChatRequest r;
    r.model = std::move(model);
    r.system = "Answer in JSON.";
    r.user = "Summarise the note";
    r.max_tokens = 300;
    return r;
}
}  // namespace

TEST(AnthropicMessages, SendsTheDocumentedRequestAndJoinsTextBlocks) {
    LoopbackServer fake([](const SeenRequest&) {
        return CannedReply{200, R"({"id":"msg_1","type":"message","role":"assistant",
            "model":"claude-3-haiku-20240307","content":[{"type":"text","text":"{\"a\":"},
            {"type":"text","text":"1}"}],"stop_reason":"end_turn",
            "usage":{"input_tokens":12,"output_tokens":5}})"};
    });
    auto answer =
        anthropic::chat({fake.base_url(), "sk-ant", 5}, sample_chat("claude-3-haiku-20240307"));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer->text, R"({"a":1})");
    EXPECT_EQ(answer->usage.total(), 17);
    auto seen = fake.requests()[0];
    EXPECT_EQ(seen.target, "/v1/messages");
    EXPECT_EQ(seen.headers["x-api-key"], "sk-ant");
    EXPECT_EQ(seen.headers["anthropic-version"], "2023-06-01");
    EXPECT_EQ(seen.headers.count("authorization"), 0u);
    auto body = json::parse(seen.body).as_object();
    EXPECT_EQ(body["system"], "Answer in JSON.");
    EXPECT_EQ(body["max_tokens"], 300);
    EXPECT_EQ(body["messages"].as_array()[0].as_object().at("role"), "user");
}

TEST(AnthropicMessages, MapsErrorsIncludingOverloadAndRateLimit) {
    struct Case {
        int status;
        const char* body;
        std::vector<std::pair<std::string, std::string>> headers;
        ProviderError::kind kind;
        std::optional<int> retry;
    };
    std::vector<Case> cases = {
        {401,
         R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})",
         {},
         ProviderError::kind::unauthorized,
         std::nullopt},
        {429,
         R"({"type":"error","error":{"type":"rate_limit_error","message":"Number of requests has exceeded your rate limit"}})",
         {{"retry-after", "7"}},
         ProviderError::kind::rate_limited,
         7},
        {529,
         R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})",
         {},
         ProviderError::kind::unavailable,
         std::nullopt},
    };
    for (const auto& c : cases) {
        LoopbackServer fake([&](const SeenRequest&) {
            return CannedReply{c.status, c.body, c.headers};
        });
        auto answer = anthropic::chat({fake.base_url(), "k", 5}, sample_chat("m"));
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().what, c.kind) << c.status;
        EXPECT_EQ(answer.error().retry_after_seconds, c.retry) << c.status;
        EXPECT_NE(answer.error().message.find("Anthropic: "), std::string::npos);
    }
}

TEST(GeminiGenerateContent, SendsKeyInHeaderAndReadsCandidateAndUsage) {
    LoopbackServer fake([](const SeenRequest&) {
        return CannedReply{200, R"({"candidates":[{"content":{"parts":[{"text":"{\"ok\":true}"}],
            "role":"model"},"finishReason":"STOP","index":0}],
            "usageMetadata":{"promptTokenCount":9,"candidatesTokenCount":4,"totalTokenCount":13}})"};
    });
    auto answer = gemini::chat({fake.base_url(), "AIza-test", 5}, sample_chat("gemini-1.5-flash"));
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(answer->text, R"({"ok":true})");
    EXPECT_EQ(answer->usage.input_tokens, 9);
    EXPECT_EQ(answer->usage.output_tokens, 4);
    auto seen = fake.requests()[0];
    EXPECT_EQ(seen.target, "/v1beta/models/gemini-1.5-flash:generateContent");
    EXPECT_EQ(seen.target.find("key="), std::string::npos);
    EXPECT_EQ(seen.headers["x-goog-api-key"], "AIza-test");
    auto body = json::parse(seen.body).as_object();
    EXPECT_EQ(body["generationConfig"].as_object()["responseMimeType"], "application/json");
    EXPECT_EQ(body["systemInstruction"].as_object()["parts"].as_array()[0].as_object().at("text"),
              "Answer in JSON.");
}

TEST(GeminiGenerateContent, ReadsRetryDelayFromTheErrorBody) {
    LoopbackServer fake([](const SeenRequest&) {
        return CannedReply{429, R"({"error":{"code":429,"message":"Resource has been exhausted",
            "status":"RESOURCE_EXHAUSTED","details":[{"@type":"type.googleapis.com/google.rpc.RetryInfo",
            "retryDelay":"31s"}]}})"};
    });
    auto answer = gemini::chat({fake.base_url(), "k", 5}, sample_chat("gemini-pro"));
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().what, ProviderError::kind::rate_limited);
    EXPECT_EQ(answer.error().retry_after_seconds, 31);
}

TEST(GeminiGenerateContent, KeyRefusedAndBlockedPrompt) {
    {
        LoopbackServer fake([](const SeenRequest&) {
            return CannedReply{
                400,
                R"({"error":{"code":400,"message":"API key not valid. Please pass a valid API key.","status":"INVALID_ARGUMENT"}})"};
        });
        auto answer = gemini::chat({fake.base_url(), "bad", 5}, sample_chat("gemini-pro"));
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().what, ProviderError::kind::unauthorized);
        EXPECT_NE(answer.error().message.find("API key not valid"), std::string::npos);
    }
    {
        LoopbackServer fake([](const SeenRequest&) {
            return CannedReply{200, R"({"promptFeedback":{"blockReason":"SAFETY"}})"};
        });
        auto answer = gemini::chat({fake.base_url(), "k", 5}, sample_chat("gemini-pro"));
        ASSERT_FALSE(answer);
        EXPECT_EQ(answer.error().what, ProviderError::kind::bad_request);
    }
}
