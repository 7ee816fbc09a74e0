// LISTEN loop: poll() on the connection's socket with a short timeout so stop() is noticed,
// PQconsumeInput, then every queued notification in order.
#include "realtime/change_feed.hpp"

#include <poll.h>
#include <spdlog/spdlog.h>

namespace orvanta::realtime {
namespace json = boost::json;

namespace {

constexpr const char* k_channel = "orvanta_realtime";
constexpr int k_poll_ms = 250;
constexpr int k_max_backoff_ms = 5000;

// Column type names as the client expects them (int4, text, _text, timestamptz ...).
constexpr const char* k_columns_sql =
    "SELECT c.relname, a.attname, t.typname FROM pg_attribute a "
    "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
    "JOIN pg_type t ON t.oid = a.atttypid "
    "WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p') AND a.attnum > 0 "
    "AND NOT a.attisdropped ORDER BY c.relname, a.attnum";

}  // namespace

ChangeFeed::ChangeFeed(std::string conninfo, Sink sink)
    : m_conninfo(std::move(conninfo)), m_sink(std::move(sink)) {}

ChangeFeed::~ChangeFeed() { stop(); }

void ChangeFeed::start() {
    m_thread = std::thread([this] { run(); });
}

void ChangeFeed::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool ChangeFeed::pause(int ms) {
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void ChangeFeed::run() {
    int backoff = 100;
    while (!m_stop) {
        auto conn = db::connect(m_conninfo);
        if (conn && (*conn)->exec_script(std::string("LISTEN ") + k_channel) &&
            load_columns(**conn)) {
            backoff = 100;
            serve(**conn);
            if (m_stop) return;
            spdlog::warn("realtime: change feed connection lost, reconnecting");
        } else {
            spdlog::warn("realtime: cannot listen for changes: {}",
                         conn ? "LISTEN failed" : conn.error().message);
        }
        if (!pause(backoff)) return;
        backoff = std::min(backoff * 2, k_max_backoff_ms);
    }
}

bool ChangeFeed::load_columns(db::Connection& conn) {
    auto r = conn.exec(k_columns_sql);
    if (!r) return false;
    m_columns.clear();
    for (int i = 0; i < r->rows(); ++i)
        m_columns[std::string(r->get(i, 0))].push_back(
            json::object{{"name", r->get(i, 1)}, {"type", r->get(i, 2)}});
    return true;
}

void ChangeFeed::serve(db::Connection& conn) {
    PGconn* pg = conn.raw();
    static const json::array no_columns;
    while (!m_stop) {
        pollfd fd{PQsocket(pg), POLLIN, 0};
        if (fd.fd < 0) return;
        int ready = ::poll(&fd, 1, k_poll_ms);
        if (ready < 0 && errno != EINTR) return;
        if (ready <= 0) continue;
        if (!PQconsumeInput(pg) || PQstatus(pg) != CONNECTION_OK) return;
        while (PGnotify* n = PQnotifies(pg)) {
            std::string payload = n->extra;
            PQfreemem(n);
            auto change = parse_change(payload);
            if (!change) continue;
            auto it = m_columns.find(change->table);
            try {
                m_sink(*change, it == m_columns.end() ? no_columns : it->second);
            } catch (const std::exception& e) {
                spdlog::error("realtime: delivering a change failed: {}", e.what());
            }
        }
    }
}

}  // namespace orvanta::realtime
