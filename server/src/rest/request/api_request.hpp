// First step of a REST request: turns the HTTP request into an ApiRequest (what is asked: the
// action, the target, the parsed query, preferences, the body as JSON). Nothing is checked
// against the schema yet.
#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>

#include "http/message.hpp"
#include "rest/errors.hpp"
#include "rest/request/media_type.hpp"
#include "rest/request/query_ast.hpp"
#include "util/expected.hpp"

namespace orvanta::rest {

enum class Action { read, insert, update, remove, rpc };

struct Preferences {
    bool return_representation = false;
    bool return_headers_only = false;
    bool count_exact = false;
    enum class Resolution { none, merge, ignore } resolution = Resolution::none;
    bool missing_default = false;
    bool tx_rollback = false;
    std::optional<long> max_affected;  // with handling=strict only
};

struct ApiRequest {
    Action action = Action::read;
    bool head = false;
    std::string target;  // relation or function name (unchecked)
    Query query;
    Preferences prefer;
    bool singular = false;     // Accept: application/vnd.pgrst.object+json
    bool strip_nulls = false;  // ...;nulls=stripped
    MediaType media = MediaType::json;
    std::optional<boost::json::value> body;
};

/// The schema a request names: reads in Accept-Profile, writes and calls with a body in
/// Content-Profile; empty when it names none.
std::string requested_profile(const http::Request& req);

/// `path` is the part after "/rest/v1/" (still percent-encoded).
Expected<ApiRequest, ApiError> parse_api_request(const http::Request& req, std::string_view path);

}  // namespace orvanta::rest
