// POST /api/ai/transcribe: the multipart upload's "audio" file goes to an OpenAI-compatible
// transcription server (the user's key, else the deployment's for one credit). The built-in
// engine has no speech recogniser, so without either the answer is a 503 saying what to set.
#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>

#include "api/context.hpp"
#include "http/message.hpp"

namespace orvanta::api {

struct UploadedFile {
    std::string file_name, content_type, bytes;
};

/// The file of form field `field` in a multipart/form-data body, or nullopt.
std::optional<UploadedFile> multipart_file(const std::string& content_type_header,
                                           const std::string& body, std::string_view field);

Expected<boost::json::object, ApiError> transcribe(ApiContext& ctx, const Caller& caller,
                                                   const http::Request& req);

}  // namespace orvanta::api
