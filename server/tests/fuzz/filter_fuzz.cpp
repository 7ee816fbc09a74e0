// Fuzz entry for postgres_changes row filters: any bytes must parse to conditions within the
// filter bounds, or to a clean error; matching a parsed filter against a record never crashes.
#include <boost/json.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "realtime/filter.hpp"

using namespace orvanta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const boost::json::object record = boost::json::parse(
                                                  R"({"id": 7, "user_id": "u1", "title": "a,b",
                                                      "done": false, "read_at": null})")
                                                  .as_object();
    auto parsed =
        realtime::parse_filter(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!parsed) return 0;
    if (parsed->size() > 16) __builtin_trap();
    for (const auto& c : *parsed)
        if (c.column.empty() || c.column.size() > 63 || c.values.size() > 256) __builtin_trap();
    realtime::matches(*parsed, record);
    return 0;
}
