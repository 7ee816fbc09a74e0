// POST /api/ai/transcribe: the multipart upload (spooled to a file as it arrives, outside the
// in-memory body budget) has its "audio" file go to an OpenAI-compatible
// transcription server (the user's key, else the deployment's for one credit). Without either,
// the built-in offline recogniser answers for languages it has a model for, free of credits;
// for any other language the answer is a 503 saying what to set.
#pragma once

#include <boost/json.hpp>

#include "api/context.hpp"
#include "http/message.hpp"

namespace orvanta::api {

Expected<boost::json::object, ApiError> transcribe(ApiContext& ctx, const Caller& caller,
                                                   const http::Request& req);

}  // namespace orvanta::api
