// What the provider models are asked for each AI endpoint, and how their answers are checked
// and turned into the answer fields the front end reads. An answer of the wrong shape is a
// failure (so fallback can try the next engine), never passed through.
#pragma once

#include <boost/json.hpp>
#include <string>
#include <string_view>

#include "ai/providers/provider.hpp"
#include "util/expected.hpp"

namespace orvanta::api {

struct PromptSpec {
    std::string system;
    std::string user;
    bool json_answer = true;
};

/// The prompt for `endpoint` (e.g. "generate-subtasks") and its request body; an error text
/// (French) when the body lacks what the endpoint needs.
Expected<PromptSpec, std::string> build_prompt(std::string_view endpoint,
                                               const boost::json::object& body);

/// The answer fields from the model's text; an error text when the shape is wrong.
Expected<boost::json::object, std::string> read_answer(std::string_view endpoint,
                                                       const boost::json::object& body,
                                                       std::string_view text);

}  // namespace orvanta::api
