// The Anthropic messages protocol: POST {base}/v1/messages with x-api-key and the API version
// header; the system prompt is a top-level field and there is no JSON mode, so the prompt asks
// for JSON and the endpoint reads it from the text blocks.
#include "ai/providers/clients.hpp"

namespace orvanta::ai::providers::anthropic {
namespace json = boost::json;
namespace {

// Prefix of every error message this client builds.
constexpr std::string_view k_name = "Anthropic";

// Used when the HTTP status was a success but the body cannot be used, so the error keeps status
// 200.
ProviderError bad_answer(std::string what) {
    return {ProviderError::kind::bad_answer, 200, std::string(k_name) + ": " + what, {}};
}

// A missing or non-integer field reads as 0.
int int_field(const json::object& o, std::string_view key) {
    const json::value* v = o.if_contains(key);
    return v && v->is_int64() ? static_cast<int>(v->as_int64()) : 0;
}

}  // namespace

// Sends the system prompt as a top-level field and the user text as the only message. No HTTP
// answer, a non-2xx status and an unusable body each produce their own ProviderError.
ProviderResult<ChatAnswer> chat(const Endpoint& at, const ChatRequest& request) {
    json::object body{
        {"model", request.model},
        {"max_tokens", request.max_tokens},
        {"temperature", request.temperature},
        {"system", request.system},
        {"messages", json::array{json::object{{"role", "user"}, {"content", request.user}}}}};
    HeaderList headers{{"x-api-key", at.api_key}, {"anthropic-version", k_api_version}};
    auto reply = post_json(join_url(at.base_url, "v1/messages"), headers, json::serialize(body),
                           at.timeout_seconds);
    // No HTTP answer at all: the error has status 0 and the transport's message.
    if (!reply)
        return unexpected(ProviderError{
            ProviderError::kind::unavailable, 0, std::string(k_name) + ": " + reply.error(), {}});
    if (reply->status < 200 || reply->status >= 300)
        return unexpected(error_from_reply(*reply, k_name));
    boost::system::error_code ec;
    json::value answer = json::parse(reply->body, ec);
    if (ec || !answer.is_object()) return unexpected(bad_answer("the answer is not a JSON object"));
    const json::value* content = answer.as_object().if_contains("content");
    if (!content || !content->is_array()) return unexpected(bad_answer("no content in the answer"));
    ChatAnswer out;
    // Joins the text of every block of type "text", in order. Blocks that are not objects, and
    // blocks of other types, are skipped.
    for (const auto& block : content->as_array()) {
        if (!block.is_object()) continue;
        const auto& b = block.as_object();
        auto type = b.if_contains("type");
        auto text = b.if_contains("text");
        if (type && type->is_string() && type->as_string() == "text" && text && text->is_string())
            out.text += std::string(text->as_string());
    }
    // An answer without any text is an error, even though the request succeeded.
    if (out.text.empty()) return unexpected(bad_answer("no text block in the answer"));
    // Usage is optional; when it is absent, the token counts keep their default values.
    if (auto usage = answer.as_object().if_contains("usage"); usage && usage->is_object()) {
        out.usage.input_tokens = int_field(usage->as_object(), "input_tokens");
        out.usage.output_tokens = int_field(usage->as_object(), "output_tokens");
    }
    return out;
}

}  // namespace orvanta::ai::providers::anthropic
