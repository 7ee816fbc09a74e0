// Choosing the answer's media type.
#include "rest/request/media_type.hpp"

#include <map>

#include "rest/request/tokens.hpp"

namespace orvanta::rest {

// A blank header gives JSON. Otherwise items are read left to right, quality values are ignored,
// unknown items are skipped and the first known type wins. Example: "text/html, text/csv;q=0.5"
// gives csv. nulls=stripped is looked for as a substring of that item's parameters.
Expected<Accepted, ApiError> accepted_media_type(const std::string& accept) {
    // The transparent comparator lets find take the trimmed view without building a string.
    static const std::map<std::string, MediaType, std::less<>> known = {
        {"*/*", MediaType::json},
        {"application/*", MediaType::json},
        {"application/json", MediaType::json},
        {"application/vnd.pgrst.array+json", MediaType::json},
        {"application/vnd.pgrst.object+json", MediaType::object},
        {"application/vnd.pgrst.object", MediaType::object},
        {"text/csv", MediaType::csv},
        {"application/vnd.pgrst.plan", MediaType::plan_text},
        {"application/vnd.pgrst.plan+text", MediaType::plan_text},
        {"application/vnd.pgrst.plan+json", MediaType::plan_json},
    };
    if (trim(accept).empty()) return Accepted{};
    std::string_view rest = accept;
    while (!rest.empty()) {
        auto comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        auto semicolon = item.find(';');
        auto it = known.find(trim(item.substr(0, semicolon)));
        if (it == known.end()) continue;
        Accepted out{it->second, false};
        if (semicolon != std::string_view::npos)
            out.strip_nulls = item.substr(semicolon).find("nulls=stripped") != std::string::npos;
        return out;
    }
    // When no listed type is known, the answer is 406 quoting the whole header.
    return unexpected(
        ApiError{406, "PGRST107", "None of these media types are available: " + accept, {}, {}});
}

}  // namespace orvanta::rest
