// The change feed's notifications, read with the column types loaded on each connection.
#include "realtime/change_feed.hpp"

namespace orvanta::realtime {
namespace json = boost::json;

namespace {

constexpr const char* k_channel = "orvanta_realtime";

// Column type names as the client expects them (int4, text, _text, timestamptz ...).
constexpr const char* k_columns_sql =
    "SELECT c.relname, a.attname, t.typname FROM pg_attribute a "
    "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
    "JOIN pg_type t ON t.oid = a.atttypid "
    "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p') AND a.attnum > 0 "
    "AND NOT a.attisdropped ORDER BY c.relname, a.attnum";

}  // namespace

// m_listener is built after m_sink and m_columns, so the callbacks it holds find both ready. The
// first callback runs on every new connection and the second on each notification.
ChangeFeed::ChangeFeed(std::string conninfo, Sink sink)
    : m_sink(std::move(sink)),
      m_listener(std::move(conninfo), k_channel,
                 {[this](db::Connection& conn) { return load_columns(conn); },
                  [this](db::Connection&, const std::string& payload) { deliver(payload); }}) {}

// Stopping here joins the listener's work before m_columns and m_sink are destroyed.
ChangeFeed::~ChangeFeed() { stop(); }

void ChangeFeed::start() { m_listener.start(); }

void ChangeFeed::stop() { m_listener.stop(); }

// A failed query returns false before the clear, so the previous column map is kept. The query's
// ORDER BY keeps each table's array in column order.
bool ChangeFeed::load_columns(db::Connection& conn) {
    auto r = conn.exec(k_columns_sql);
    if (!r) return false;
    m_columns.clear();
    for (int i = 0; i < r->rows(); ++i)
        m_columns[std::string(r->get(i, 0))].push_back(
            json::object{{"name", r->get(i, 1)}, {"type", r->get(i, 2)}});
    return true;
}

// The map is keyed by table name alone, filled from schema public only. A table with no entry gets
// the shared empty array rather than a skipped delivery.
void ChangeFeed::deliver(const std::string& payload) {
    static const json::array no_columns;
    auto change = parse_change(payload);
    if (!change) return;
    auto it = m_columns.find(change->table);
    m_sink(*change, it == m_columns.end() ? no_columns : it->second);
}

}  // namespace orvanta::realtime
