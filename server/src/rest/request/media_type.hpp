// The answer's media type from the Accept header: JSON (array or single object), CSV, or the
// query plan; a header naming none of them is answered 406.
#pragma once

#include <string>

#include "rest/errors.hpp"
#include "util/expected.hpp"

namespace orvanta::rest {

enum class MediaType { json, object, csv, plan_json, plan_text };

struct Accepted {
    MediaType type = MediaType::json;
    bool strip_nulls = false;  // ;nulls=stripped
};

/// The first type of the list this service answers with; PGRST107 when there is none.
Expected<Accepted, ApiError> accepted_media_type(const std::string& accept);

}  // namespace orvanta::rest
