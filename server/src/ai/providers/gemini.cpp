// The Gemini generateContent protocol: POST {base}/v1beta/models/{model}:generateContent with
// the key in x-goog-api-key (never in the query string, where it would reach access logs).
#include "ai/providers/clients.hpp"

namespace orvanta::ai::providers::gemini {
namespace json = boost::json;
namespace {

constexpr std::string_view k_name = "Gemini";

// Always carries status 200, because it is only used once a 2xx reply arrived and its body could
// not be used; the provider name prefixes the message.
ProviderError bad_answer(std::string what) {
    return {ProviderError::kind::bad_answer, 200, std::string(k_name) + ": " + what, {}};
}

// Gives 0 when the key is missing or holds anything but a signed 64-bit integer, so absent usage
// counts read as zero tokens.
int int_field(const json::object& o, std::string_view key) {
    const json::value* v = o.if_contains(key);
    return v && v->is_int64() ? static_cast<int>(v->as_int64()) : 0;
}

}  // namespace

ProviderResult<ChatAnswer> chat(const Endpoint& at, const ChatRequest& request) {
    json::object config{{"maxOutputTokens", request.max_tokens},
                        {"temperature", request.temperature}};
    // Without a JSON answer, the generation config carries only the token cap and the temperature.
    if (request.json_answer) config["responseMimeType"] = "application/json";
    // The system prompt goes in systemInstruction and the user prompt as a single user turn, each
    // as one text part.
    json::object body{
        {"systemInstruction",
         json::object{{"parts", json::array{json::object{{"text", request.system}}}}}},
        {"contents",
         json::array{json::object{{"role", "user"},
                                  {"parts", json::array{json::object{{"text", request.user}}}}}}},
        {"generationConfig", std::move(config)}};
    auto reply =
        post_json(join_url(at.base_url, "v1beta/models/" + request.model + ":generateContent"),
                  {{"x-goog-api-key", at.api_key}}, json::serialize(body), at.timeout_seconds);
    // No HTTP answer at all is reported as unavailable with status 0.
    if (!reply)
        return unexpected(ProviderError{
            ProviderError::kind::unavailable, 0, std::string(k_name) + ": " + reply.error(), {}});
    // Any non-2xx status is classified by error_from_reply from that reply.
    if (reply->status < 200 || reply->status >= 300)
        return unexpected(error_from_reply(*reply, k_name));
    boost::system::error_code ec;
    json::value answer = json::parse(reply->body, ec);
    if (ec || !answer.is_object()) return unexpected(bad_answer("the answer is not a JSON object"));
    const auto& ao = answer.as_object();
    const json::value* candidates = ao.if_contains("candidates");
    // This case is reported as bad_request rather than bad_answer, so callers treat the request
    // itself as refused.
    if (!candidates || !candidates->is_array() || candidates->as_array().empty()) {
        // A prompt blocked by safety filters comes back with promptFeedback and no candidate.
        return unexpected(ProviderError{ProviderError::kind::bad_request,
                                        200,
                                        std::string(k_name) + ": no candidate in the answer",
                                        {}});
    }
    ChatAnswer out;
    const json::value& first = candidates->as_array()[0];
    if (first.is_object()) {
        // Every string text part of the first candidate is appended in order; other parts and any
        // further candidates are ignored.
        if (auto content = first.as_object().if_contains("content");
            content && content->is_object())
            if (auto parts = content->as_object().if_contains("parts"); parts && parts->is_array())
                for (const auto& p : parts->as_array())
                    if (p.is_object())
                        if (auto t = p.as_object().if_contains("text"); t && t->is_string())
                            out.text += std::string(t->as_string());
    }
    // A candidate that exists but yields no text is still a failure, so an empty answer never
    // reaches the caller.
    if (out.text.empty()) return unexpected(bad_answer("no text in the first candidate"));
    // Without usageMetadata both token counts stay at 0.
    if (auto usage = ao.if_contains("usageMetadata"); usage && usage->is_object()) {
        out.usage.input_tokens = int_field(usage->as_object(), "promptTokenCount");
        out.usage.output_tokens = int_field(usage->as_object(), "candidatesTokenCount");
    }
    return out;
}

}  // namespace orvanta::ai::providers::gemini
