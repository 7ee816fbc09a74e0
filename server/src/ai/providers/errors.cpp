// How a provider's failure answers become ProviderError values. The three protocols all put a
// readable text at error.message; Gemini gives its retry delay in the body rather than a header.
#include <charconv>

#include "ai/providers/clients.hpp"

namespace orvanta::ai::providers {
namespace json = boost::json;
namespace {

std::optional<int> gemini_retry_delay(const json::object& error) {
    // details: [{"@type": "...RetryInfo", "retryDelay": "30s"}]
    const json::value* details = error.if_contains("details");
    if (!details || !details->is_array()) return std::nullopt;
    for (const auto& d : details->as_array()) {
        if (!d.is_object()) continue;
        const json::value* delay = d.as_object().if_contains("retryDelay");
        if (!delay || !delay->is_string()) continue;
        std::string_view text = delay->as_string();
        int seconds = 0;
        auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        if (ec == std::errc() && p != text.data()) return seconds;
    }
    return std::nullopt;
}

}  // namespace

ProviderError error_from_reply(const HttpReply& reply, std::string_view provider_name) {
    ProviderError e;
    e.status = static_cast<int>(reply.status);
    e.retry_after_seconds = reply.retry_after_seconds;
    if (reply.status == 401 || reply.status == 403)
        e.what = ProviderError::kind::unauthorized;
    else if (reply.status == 429)
        e.what = ProviderError::kind::rate_limited;
    else if (reply.status >= 400 && reply.status < 500)
        e.what = ProviderError::kind::bad_request;
    else
        e.what = ProviderError::kind::unavailable;  // 5xx and Anthropic's 529 "overloaded"

    e.message = std::string(provider_name) + " answered HTTP " + std::to_string(reply.status);
    boost::system::error_code ec;
    json::value body = json::parse(reply.body, ec);
    if (ec || !body.is_object()) return e;
    const json::value* error = body.as_object().if_contains("error");
    if (error && error->is_object()) {
        const auto& eo = error->as_object();
        if (auto m = eo.if_contains("message"); m && m->is_string())
            e.message = std::string(provider_name) + ": " + std::string(m->as_string());
        if (!e.retry_after_seconds) e.retry_after_seconds = gemini_retry_delay(eo);
        // Gemini refuses a bad key with 400 INVALID_ARGUMENT; it is still a refused key.
        if (e.what == ProviderError::kind::bad_request &&
            e.message.find("API key not valid") != std::string::npos)
            e.what = ProviderError::kind::unauthorized;
    } else if (error && error->is_string()) {
        e.message = std::string(provider_name) + ": " + std::string(error->as_string());
    }
    return e;
}

}  // namespace orvanta::ai::providers
