// Row changes and the postgres_changes subscriptions they are matched against: parsing the
// trigger's notification, deciding which subscriptions a change concerns, and building the
// payload the client's channel unpacks ({ids, data: {schema, table, type, record, ...}}).
#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "realtime/filter.hpp"

namespace orvanta::realtime {

/// One change as the trigger reports it.
struct Change {
    std::string schema;
    std::string table;
    std::string type;  // INSERT, UPDATE or DELETE
    boost::json::object record;
    boost::json::object old_record;
    boost::json::value commit_timestamp;
    bool truncated = false;  // records cut to their primary key (too big for a notification)
};

/// nullopt when the payload is not a change notification.
std::optional<Change> parse_change(std::string_view payload);

/// One postgres_changes binding of a joined channel. The client's own texts are kept to be
/// echoed in the join reply, which the client compares with what it asked for.
struct Subscription {
    std::int64_t id = 0;
    std::string event;  // "*", INSERT, UPDATE or DELETE, as the client wrote it
    std::string schema;
    std::string table;  // empty: every table of the schema
    std::optional<std::string> filter_text;
    std::vector<Condition> conditions;
};

/// Checks a binding's shape and parses its filter; `table_columns` (empty when the table is
/// unknown) are the only names a filter may use. The error is the text the client is told.
Expected<Subscription, std::string> parse_subscription(const boost::json::value& binding,
                                                       std::int64_t id,
                                                       const std::vector<std::string>& columns);

/// The reply entry {id, event, schema, table, filter} for a binding.
boost::json::object describe(const Subscription& s);

/// True when the change is of the binding's event, schema and table and its row (the new one,
/// or the old one for DELETE) satisfies the filter.
bool concerns(const Subscription& s, const Change& c);

/// The postgres_changes payload for the bindings `ids` of one channel. `columns` is the
/// table's [{name, type}] list the client converts values by.
boost::json::object change_payload(const Change& c, const std::vector<std::int64_t>& ids,
                                   const boost::json::array& columns);

}  // namespace orvanta::realtime
