// How file store requests fail: the JSON body {statusCode, error, message} that the storage
// client turns into its StorageApiError, with the HTTP status matching statusCode.
#pragma once

#include <string>

#include "http/message.hpp"

namespace orvanta::storage {

struct StorageError {
    int status = 500;
    std::string error;    // short code, e.g. "Duplicate"
    std::string message;  // what the client shows
};

StorageError invalid_key(const std::string& why);
StorageError not_found();
StorageError bucket_not_found();
StorageError duplicate();
StorageError forbidden();
StorageError bad_request(std::string message);
StorageError internal_error();

http::Response error_response(const StorageError& e);

}  // namespace orvanta::storage
