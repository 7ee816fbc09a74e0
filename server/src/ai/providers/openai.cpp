// The OpenAI-compatible protocol: POST {base}/chat/completions, /embeddings and
// /audio/transcriptions with a bearer key. Local runtimes that speak it often need no key, so
// an empty key sends no Authorization header.
#include "ai/providers/clients.hpp"

namespace orvanta::ai::providers::openai {
namespace json = boost::json;
namespace {

constexpr std::string_view k_name = "OpenAI";

HeaderList auth_headers(const Endpoint& at) {
    HeaderList h;
    if (!at.api_key.empty()) h.emplace_back("Authorization", "Bearer " + at.api_key);
    return h;
}

// Always status 200: used only after a 2xx reply whose body could not be used.
ProviderError bad_answer(std::string what) {
    return {ProviderError::kind::bad_answer, 200, std::string(k_name) + ": " + what, {}};
}

// Transport failures have no HTTP answer, hence status 0 and kind unavailable.
ProviderError transport(const std::string& what) {
    return {ProviderError::kind::unavailable, 0, std::string(k_name) + ": " + what, {}};
}

// The common first step of all three calls: transport errors, non-2xx statuses and bodies that are
// not a JSON object all become a ProviderError, so callers only read fields of a successful
// object.
Expected<json::object, ProviderError> read_success(const Expected<HttpReply, std::string>& reply) {
    if (!reply) return unexpected(transport(reply.error()));
    if (reply->status < 200 || reply->status >= 300)
        return unexpected(error_from_reply(*reply, k_name));
    boost::system::error_code ec;
    json::value body = json::parse(reply->body, ec);
    if (ec || !body.is_object()) return unexpected(bad_answer("the answer is not a JSON object"));
    return std::move(body.as_object());
}

// Missing keys and values that are not signed 64-bit integers read as 0.
int int_field(const json::object& o, std::string_view key) {
    const json::value* v = o.if_contains(key);
    return v && v->is_int64() ? static_cast<int>(v->as_int64()) : 0;
}

}  // namespace

ProviderResult<ChatAnswer> chat(const Endpoint& at, const ChatRequest& request) {
    // A system message followed by one user message; max_tokens and temperature are passed
    // unchanged.
    json::object body{
        {"model", request.model},
        {"messages", json::array{json::object{{"role", "system"}, {"content", request.system}},
                                 json::object{{"role", "user"}, {"content", request.user}}}},
        {"max_tokens", request.max_tokens},
        {"temperature", request.temperature}};
    // json_object mode is requested only when the caller wants a JSON answer.
    if (request.json_answer) body["response_format"] = json::object{{"type", "json_object"}};
    auto reply = post_json(join_url(at.base_url, "chat/completions"), auth_headers(at),
                           json::serialize(body), at.timeout_seconds);
    auto answer = read_success(reply);
    if (!answer) return unexpected(answer.error());
    const json::value* choices = answer->if_contains("choices");
    // Only the first choice is read; a missing or empty choices array is a bad answer.
    if (!choices || !choices->is_array() || choices->as_array().empty())
        return unexpected(bad_answer("no choices in the answer"));
    const json::value& first = choices->as_array()[0];
    // Each lookup yields null when the level above is missing or not an object, so the single
    // check on content covers every missing level.
    const json::value* message =
        first.is_object() ? first.as_object().if_contains("message") : nullptr;
    const json::value* content =
        message && message->is_object() ? message->as_object().if_contains("content") : nullptr;
    if (!content || !content->is_string()) return unexpected(bad_answer("no message content"));
    ChatAnswer out;
    out.text = std::string(content->as_string());
    // Without usage both token counts stay at 0.
    if (auto usage = answer->if_contains("usage"); usage && usage->is_object()) {
        out.usage.input_tokens = int_field(usage->as_object(), "prompt_tokens");
        out.usage.output_tokens = int_field(usage->as_object(), "completion_tokens");
    }
    return out;
}

ProviderResult<EmbeddingAnswer> embed(const Endpoint& at, const std::string& model,
                                      const std::vector<std::string>& inputs) {
    // All inputs go in one request, as one string each, in input order.
    json::array input;
    for (const auto& text : inputs) input.emplace_back(text);
    json::object body{{"model", model}, {"input", std::move(input)}};
    auto reply = post_json(join_url(at.base_url, "embeddings"), auth_headers(at),
                           json::serialize(body), at.timeout_seconds);
    auto answer = read_success(reply);
    if (!answer) return unexpected(answer.error());
    const json::value* data = answer->if_contains("data");
    if (!data || !data->is_array()) return unexpected(bad_answer("no data in the answer"));
    EmbeddingAnswer out;
    // Pre-sizing lets each item land in the slot its index names, whatever order data arrives in:
    // with three inputs, items indexed 2, 0, 1 fill slots 2, 0, 1 and the answer follows input
    // order.
    out.vectors.resize(inputs.size());
    std::size_t filled = 0;
    for (const auto& item : data->as_array()) {
        if (!item.is_object()) return unexpected(bad_answer("malformed data item"));
        const auto& o = item.as_object();
        const json::value* index = o.if_contains("index");
        const json::value* vec = o.if_contains("embedding");
        if (!index || !index->is_int64() || !vec || !vec->is_array())
            return unexpected(bad_answer("malformed data item"));
        auto i = index->as_int64();
        // Negative or too large indexes are refused, and so is an index whose slot already holds
        // values, so a repeat cannot overwrite an earlier vector.
        if (i < 0 || static_cast<std::size_t>(i) >= inputs.size() || !out.vectors[i].empty())
            return unexpected(bad_answer("embedding index out of range"));
        auto& target = out.vectors[i];
        for (const auto& x : vec->as_array()) {
            if (!x.is_number()) return unexpected(bad_answer("non-numeric embedding value"));
            // Integer and floating values are both accepted and narrowed to float.
            target.push_back(static_cast<float>(x.to_number<double>()));
        }
        ++filled;
    }
    // Each accepted item fills a different slot, so filled equal to the input count means every
    // input got a vector; no inputs with empty data also passes, with no vectors.
    if (filled != inputs.size()) return unexpected(bad_answer("missing embeddings"));
    // Only prompt tokens are reported for embeddings; output_tokens stays 0.
    if (auto usage = answer->if_contains("usage"); usage && usage->is_object())
        out.usage.input_tokens = int_field(usage->as_object(), "prompt_tokens");
    return out;
}

ProviderResult<Transcript> transcribe(const Endpoint& at, const std::string& model,
                                      const FilePart& audio) {
    // verbose_json asks for language and segments besides the text; the model travels as a text
    // field beside the audio file part.
    auto reply = post_multipart(join_url(at.base_url, "audio/transcriptions"), auth_headers(at),
                                {{"model", model}, {"response_format", "verbose_json"}}, audio,
                                at.timeout_seconds);
    auto answer = read_success(reply);
    if (!answer) return unexpected(answer.error());
    const json::value* text = answer->if_contains("text");
    if (!text || !text->is_string()) return unexpected(bad_answer("no text in the answer"));
    Transcript out;
    out.text = std::string(text->as_string());
    // language stays empty when the answer has none.
    if (auto lang = answer->if_contains("language"); lang && lang->is_string())
        out.language = std::string(lang->as_string());
    if (auto segments = answer->if_contains("segments"); segments && segments->is_array()) {
        // Non-object segments are skipped; each kept one copies only id, start, end and text,
        // leaving out any of these it lacks.
        for (const auto& s : segments->as_array()) {
            if (!s.is_object()) continue;
            const auto& so = s.as_object();
            json::object seg;
            for (const char* key : {"id", "start", "end", "text"})
                if (auto v = so.if_contains(key)) seg[key] = *v;
            out.segments.push_back(std::move(seg));
        }
    }
    return out;
}

}  // namespace orvanta::ai::providers::openai
