// The file store's error answers.
#include "storage/errors.hpp"

#include <boost/json.hpp>

namespace orvanta::storage {

// The refused name is not echoed: it may hold bytes that do not belong in a message.
StorageError invalid_key(const std::string& why) {
    return {400, "InvalidKey", "Invalid key: " + why};
}

StorageError not_found() { return {404, "not_found", "Object not found"}; }

StorageError bucket_not_found() { return {404, "Bucket not found", "Bucket not found"}; }

StorageError duplicate() { return {409, "Duplicate", "The resource already exists"}; }

StorageError forbidden() {
    return {403, "Unauthorized", "new row violates row-level security policy"};
}

StorageError bad_request(std::string message) {
    return {400, "InvalidRequest", std::move(message)};
}

StorageError internal_error() { return {500, "internal", "Internal Server Error"}; }

http::Response error_response(const StorageError& e) {
    boost::json::object body{
        {"statusCode", std::to_string(e.status)}, {"error", e.error}, {"message", e.message}};
    return http::Response::json(e.status, boost::json::serialize(body));
}

}  // namespace orvanta::storage
