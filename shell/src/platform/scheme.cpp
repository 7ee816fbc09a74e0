// Scheme handler: resolver result → response with Content-Type (also in the headers, where
// page scripts read it) and the header allowing the application's own origin. No content
// security policy and no caching headers are added.
#include "platform/scheme.hpp"

#include <spdlog/spdlog.h>

#include <thread>

#include "assets/resolver.hpp"
#include "platform/dispatch.hpp"

namespace orvanta::platform {
namespace {

void finish(WebKitURISchemeRequest* request, const config::app_config& config, int status,
            const char* reason, std::string body, std::string_view type) {
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    const std::string content_type(type);
    webkit_uri_scheme_response_set_status(response, status, reason);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(headers, "Access-Control-Allow-Origin", config.origin.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

// Decompressing a large entry (the demo video) takes long enough to stall the window: those
// are unpacked on a worker thread and answered from the main loop.
constexpr std::uint64_t k_inline_packed_bytes = 256 * 1024;

void answer(WebKitURISchemeRequest* request, const config::app_config& config,
            std::optional<assets::resolved_asset> asset) {
    if (!asset) {
        finish(request, config, 404, "Not Found", "not found", "text/plain; charset=utf-8");
        return;
    }
    finish(request, config, 200, "OK", std::move(asset->bytes), asset->content_type);
}

void on_request(WebKitURISchemeRequest* request, gpointer data) {
    const auto& config = *static_cast<const config::app_config*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const assets::packed_entry* entry = assets::resolve_entry(*config.front_end, uri ? uri : "");
    if (!entry || entry->packed_size <= k_inline_packed_bytes) {
        answer(request, config, entry ? assets::load(*config.front_end, *entry) : std::nullopt);
        return;
    }
    g_object_ref(request);
    // The worker touches only the static table; the configuration is used back on the main loop.
    std::thread([request, &config, table = config.front_end, entry] {
        auto asset = assets::load(*table, *entry);
        dispatch([request, &config, asset = std::move(asset)]() mutable {
            answer(request, config, std::move(asset));
            g_object_unref(request);
        });
    }).detach();
}

}  // namespace

void register_scheme(WebKitWebContext* context, const config::app_config& config) {
    webkit_web_context_register_uri_scheme(context, config.scheme.c_str(), on_request,
                                           const_cast<config::app_config*>(&config), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, config.scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, config.scheme.c_str());
}

}  // namespace orvanta::platform
