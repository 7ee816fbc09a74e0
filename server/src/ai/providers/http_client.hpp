// Blocking HTTPS POSTs to AI providers over libcurl: JSON bodies and multipart uploads, a
// timeout per call, and the status, body and Retry-After of the answer. No retries here: the
// endpoints decide what a failure means (fallback model, 429 to the client).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/expected.hpp"

namespace orvanta::ai::providers {

struct HttpReply {
    long status = 0;
    std::string body;
    std::optional<int> retry_after_seconds;  // from a Retry-After header in seconds
};

struct FilePart {
    std::string field;
    std::string file_name;
    std::string content_type;
    std::string bytes;
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// POSTs `body` as application/json; the error is a transport failure (no HTTP answer).
Expected<HttpReply, std::string> post_json(const std::string& url, const HeaderList& headers,
                                           const std::string& body, long timeout_seconds);

/// POSTs a multipart form with text fields and one file.
Expected<HttpReply, std::string> post_multipart(
    const std::string& url, const HeaderList& headers,
    const std::vector<std::pair<std::string, std::string>>& fields, const FilePart& file,
    long timeout_seconds);

/// Joins a base URL and a path with exactly one slash between them.
std::string join_url(std::string_view base, std::string_view path);

}  // namespace orvanta::ai::providers
