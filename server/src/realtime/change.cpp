// Change notifications and subscription matching.
#include "realtime/change.hpp"

#include <algorithm>

namespace orvanta::realtime {
namespace json = boost::json;

namespace {

// Compares byte by byte after upper-casing each byte as unsigned char, so a length mismatch fails
// at once; "insert" equals "INSERT", and non-ASCII bytes only match themselves.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// A missing field and a field of any other JSON type both yield nullopt, so callers cannot tell
// the two apart.
std::optional<std::string> string_field(const json::object& o, const char* name) {
    auto* v = o.if_contains(name);
    if (!v || !v->is_string()) return std::nullopt;
    return std::string(v->as_string());
}

json::value optional_value(const std::optional<std::string>& s) {
    return s ? json::value(*s) : json::value(nullptr);
}

}  // namespace

// Returns nullopt for malformed JSON, a non-object, a missing or non-string schema, table or type,
// or a type that is not exactly INSERT, UPDATE or DELETE; the match is case-sensitive, so "insert"
// is rejected.
std::optional<Change> parse_change(std::string_view payload) {
    boost::system::error_code ec;
    json::value v = json::parse(payload, ec);
    if (ec || !v.is_object()) return std::nullopt;
    const auto& o = v.as_object();
    auto schema = string_field(o, "schema"), table = string_field(o, "table"),
         type = string_field(o, "type");
    if (!schema || !table || !type) return std::nullopt;
    if (*type != "INSERT" && *type != "UPDATE" && *type != "DELETE") return std::nullopt;
    Change c{*schema, *table, *type};
    // A record or old_record that is absent or not an object leaves the member an empty object
    // rather than failing the parse.
    if (auto* r = o.if_contains("record"); r && r->is_object()) c.record = r->as_object();
    if (auto* r = o.if_contains("old_record"); r && r->is_object()) c.old_record = r->as_object();
    // commit_timestamp is copied whatever its JSON type, and later echoed unchanged in
    // change_payload.
    if (auto* t = o.if_contains("commit_timestamp")) c.commit_timestamp = *t;
    if (auto* t = o.if_contains("truncated"); t && t->is_bool()) c.truncated = t->as_bool();
    return c;
}

// The first failing check decides the error text; a subscription is only returned once event,
// schema and any filter have all passed.
Expected<Subscription, std::string> parse_subscription(const json::value& binding, std::int64_t id,
                                                       const std::vector<std::string>& columns) {
    auto* o = binding.if_object();
    if (!o) return unexpected(std::string("invalid postgres_changes binding"));
    Subscription s;
    s.id = id;
    auto event = string_field(*o, "event");
    // The event is checked case-insensitively but stored as written, so "insert" passes and is
    // echoed back as "insert" by describe.
    if (!event || (*event != "*" && !iequals(*event, "INSERT") && !iequals(*event, "UPDATE") &&
                   !iequals(*event, "DELETE")))
        return unexpected(std::string("event must be *, INSERT, UPDATE or DELETE"));
    s.event = *event;
    auto schema = string_field(*o, "schema");
    if (!schema) return unexpected(std::string("schema is required"));
    s.schema = *schema;
    s.table = string_field(*o, "table").value_or("");
    s.filter_text = string_field(*o, "filter");
    // An empty filter string keeps filter_text set but adds no conditions. With columns empty, any
    // filter naming a column fails the membership check below.
    if (s.filter_text && !s.filter_text->empty()) {
        if (s.table.empty()) return unexpected(std::string("a filter needs a table"));
        auto conditions = parse_filter(*s.filter_text);
        if (!conditions) return unexpected(conditions.error());
        for (const auto& c : *conditions)
            if (std::find(columns.begin(), columns.end(), c.column) == columns.end())
                return unexpected("unknown column \"" + c.column + "\" in filter");
        s.conditions = std::move(*conditions);
    }
    return s;
}

json::object describe(const Subscription& s) {
    return {{"id", s.id},
            {"event", s.event},
            {"schema", s.schema},
            {"table", s.table.empty() ? json::value(nullptr) : json::value(s.table)},
            {"filter", optional_value(s.filter_text)}};
}

// Each "*" is a wildcard, and an empty table also matches every table. DELETE is filtered on
// old_record because its record is not sent. Example: event "*", schema "public", table "" and no
// conditions concerns every change in public.
bool concerns(const Subscription& s, const Change& c) {
    if (s.event != "*" && !iequals(s.event, c.type)) return false;
    if (s.schema != c.schema && s.schema != "*") return false;
    if (!s.table.empty() && s.table != c.table && s.table != "*") return false;
    return matches(s.conditions, c.type == "DELETE" ? c.old_record : c.record);
}

json::object change_payload(const Change& c, const std::vector<std::int64_t>& ids,
                            const json::array& columns) {
    json::array id_list;
    for (auto id : ids) id_list.emplace_back(id);
    // DELETE sends a null record and INSERT a null old_record, so UPDATE is the only type that
    // carries both.
    json::value record = c.type == "DELETE" ? json::value(nullptr) : json::value(c.record);
    json::value old_record = c.type == "INSERT" ? json::value(nullptr) : json::value(c.old_record);
    // A truncated change is still delivered, with this single error string marking that its
    // records hold only part of the row.
    json::value errors = c.truncated ? json::value(json::array{"Error 413: Payload Too Large"})
                                     : json::value(nullptr);
    json::object data{{"schema", c.schema},
                      {"table", c.table},
                      {"commit_timestamp", c.commit_timestamp},
                      {"type", c.type},
                      {"eventType", c.type},
                      {"columns", columns},
                      {"record", std::move(record)},
                      {"old_record", std::move(old_record)},
                      {"errors", std::move(errors)}};
    return {{"ids", std::move(id_list)}, {"data", std::move(data)}};
}

}  // namespace orvanta::realtime
