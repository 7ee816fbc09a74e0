// libcurl plumbing for the provider clients; see http_client.hpp.
#include "ai/providers/http_client.hpp"

#include <curl/curl.h>

#include <charconv>
#include <memory>
#include <mutex>

namespace orvanta::ai::providers {
namespace {

// curl_global_init is not thread-safe; run it once before the first handle.
void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Returning the full byte count tells curl the chunk was consumed; any other value would make curl
// abort the transfer.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Runs once per header line; every line is acknowledged with its full length, but only one
// starting with "retry-after:" in any letter case is used.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    std::string_view line(data, size * count);
    constexpr std::string_view name = "retry-after:";
    if (line.size() > name.size()) {
        bool match = true;
        // name is lowercase, so lowering each input character makes the match case-insensitive.
        for (std::size_t i = 0; i < name.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) match = false;
        if (match) {
            // Leading spaces are skipped and from_chars reads only the leading digits, stopping at
            // the CR LF: "Retry-After: 30\r\n" stores 30, while a value not starting with a digit,
            // such as an HTTP date, leaves the field unset.
            auto value = line.substr(name.size());
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            int seconds = 0;
            auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (ec == std::errc() && p != value.data())
                *static_cast<std::optional<int>*>(user) = seconds;
        }
    }
    return size * count;
}

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using CurlHeaders = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Only a transfer that produced no HTTP answer becomes an error; 4xx and 5xx come back as ordinary
// replies for the caller to classify. The header list must stay alive until this returns.
Expected<HttpReply, std::string> perform(CURL* curl, const std::string& url, curl_slist* headers,
                                         long timeout_seconds) {
    HttpReply reply;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.retry_after_seconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, timeout_seconds);
    // Connecting is capped at 10 seconds on its own, inside timeout_seconds, which bounds the
    // whole transfer.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    // Request threads have no signal handling of their own; keep curl away from SIGALRM.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Restricts the transfer to HTTP and HTTPS.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) return unexpected(std::string(curl_easy_strerror(rc)));
    // The status is read only after a completed transfer, so an error result never carries one.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    return reply;
}

// The content type comes first and is left out when null, then the empty Expect, then each caller
// header as "name: value". The returned owner frees the list, so it must outlive perform.
CurlHeaders header_list(const HeaderList& headers, const char* content_type) {
    curl_slist* list = nullptr;
    if (content_type) list = curl_slist_append(list, content_type);
    // An empty Expect stops curl from waiting for "100 Continue" on bigger uploads.
    list = curl_slist_append(list, "Expect:");
    for (const auto& [name, value] : headers)
        list = curl_slist_append(list, (name + ": " + value).c_str());
    return CurlHeaders(list, &curl_slist_free_all);
}

}  // namespace

std::string join_url(std::string_view base, std::string_view path) {
    std::string out(base);
    while (!out.empty() && out.back() == '/') out.pop_back();
    if (!path.empty() && path.front() != '/') out += '/';
    out += path;
    return out;
}

Expected<HttpReply, std::string> post_json(const std::string& url, const HeaderList& headers,
                                           const std::string& body, long timeout_seconds) {
    // Each call builds its own handle, freed on every return, after the one-time global setup.
    global_init();
    CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return unexpected(std::string("curl_easy_init failed"));
    auto list = header_list(headers, "Content-Type: application/json");
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    // POSTFIELDS points at body without copying it, which holds because body outlives perform; the
    // explicit size means curl never measures the body with strlen.
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    return perform(curl.get(), url, list.get(), timeout_seconds);
}

Expected<HttpReply, std::string> post_multipart(
    const std::string& url, const HeaderList& headers,
    const std::vector<std::pair<std::string, std::string>>& fields, const FilePart& file,
    long timeout_seconds) {
    global_init();
    CurlHandle curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) return unexpected(std::string("curl_easy_init failed"));
    std::unique_ptr<curl_mime, decltype(&curl_mime_free)> mime(curl_mime_init(curl.get()),
                                                               &curl_mime_free);
    // Each text field becomes its own part, all added before the single file part.
    for (const auto& [name, value] : fields) {
        curl_mimepart* part = curl_mime_addpart(mime.get());
        curl_mime_name(part, name.c_str());
        curl_mime_data(part, value.data(), value.size());
    }
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_name(part, file.field.c_str());
    curl_mime_filename(part, file.file_name.c_str());
    curl_mime_type(part, file.content_type.c_str());
    curl_mime_data(part, file.bytes.data(), file.bytes.size());
    curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
    // No content type is passed, so curl supplies the multipart type with its boundary.
    auto list = header_list(headers, nullptr);
    return perform(curl.get(), url, list.get(), timeout_seconds);
}

}  // namespace orvanta::ai::providers
