// Rows as CSV.
#include "rest/response/csv.hpp"

#include <boost/json.hpp>

namespace orvanta::rest {
namespace json = boost::json;
namespace {

/// A field, quoted when it holds a separator, a quote or a line break; null is empty.
std::string field(const json::value& v) {
    // Turns a JSON array of objects into CSV. rows_to_csv writes the first object's keys as the
    // header, then each object's values in that object's own key order. field quotes any value
    // holding a comma, quote or line break, and doubles the quotes inside it. Non-string values
    // are written as their JSON text.
    if (v.is_null()) return "";
    std::string text = v.is_string() ? std::string(v.as_string()) : json::serialize(v);
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

}  // namespace

std::string rows_to_csv(std::string_view text) {
    boost::system::error_code ec;
    json::value rows = json::parse(text, ec);
    if (ec || !rows.is_array() || rows.as_array().empty()) return "";
    std::string out;
    // Unparsable or empty input gives an empty string; an element that is not an object makes
    // as_object throw.
    const auto& first = rows.as_array().front().as_object();
    for (const auto& kv : first) {
        if (!out.empty()) out += ',';
        out += field(json::value(kv.key()));
    }
    for (const auto& row : rows.as_array()) {
        out += '\n';
        bool start = true;
        for (const auto& kv : row.as_object()) {
            if (!start) out += ',';
            start = false;
            out += field(kv.value());
        }
    }
    return out;
}

}  // namespace orvanta::rest
