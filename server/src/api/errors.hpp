// How /api/ answers fail: one value per failure with its HTTP status and the texts the front end
// reads (`error` for the note, voice and search screens, `message` for the task assistance
// toasts), serialised the same way by every endpoint.
#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>

#include "http/message.hpp"

namespace orvanta::api {

struct ApiError {
    int status = 500;
    std::string error;    // French, shown as a toast description
    std::string message;  // English, shown as a toast title by the task assistance
    std::optional<int> retry_after_seconds;
};

ApiError unauthenticated(std::string why);
ApiError bad_request(std::string error);
ApiError rate_limited(int retry_after_seconds);
ApiError server_error(std::string error);

http::Response error_response(const ApiError& e);
http::Response json_response(int status, const boost::json::object& body);

}  // namespace orvanta::api
