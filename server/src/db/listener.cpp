// LISTEN loop: poll() on the connection's socket with a short timeout so stop() is noticed,
// PQconsumeInput, then every queued notification in order.
#include "db/listener.hpp"

#include <poll.h>
#include <spdlog/spdlog.h>

namespace orvanta::db {

namespace {
// Bounds how long serve() takes to notice stop().
constexpr int k_poll_ms = 250;
// Reconnect delays double from 100 ms: 100, 200, 400, 800, 1600, 3200, then 5000 from there on.
constexpr int k_max_backoff_ms = 5000;
}  // namespace

Listener::Listener(std::string conninfo, std::string channel, Handlers handlers)
    : m_conninfo(std::move(conninfo)),
      m_channel(std::move(channel)),
      m_handlers(std::move(handlers)) {}

Listener::~Listener() { stop(); }

void Listener::start() {
    m_thread = std::thread([this] { run(); });
}

void Listener::stop() {
    {
        // Setting the flag under the mutex keeps pause() from checking it and then sleeping
        // through the notification.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

bool Listener::pause(int ms) {
    std::unique_lock lock(m_mutex);
    // False as soon as stop is requested, true once the full delay has passed.
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

void Listener::run() {
    int backoff = 100;
    while (!m_stop) {
        auto conn = connect(m_conninfo);
        // A connection counts only when LISTEN and on_connect both succeed; only then is the
        // backoff reset.
        if (conn && (*conn)->exec_script("LISTEN " + m_channel) &&
            (!m_handlers.on_connect || m_handlers.on_connect(**conn))) {
            backoff = 100;
            serve(**conn);
            if (m_stop) return;
            spdlog::warn("listener {}: connection lost, reconnecting", m_channel);
        } else {
            spdlog::warn("listener {}: cannot listen: {}", m_channel,
                         conn ? "LISTEN failed" : conn.error().message);
        }
        if (!pause(backoff)) return;
        backoff = std::min(backoff * 2, k_max_backoff_ms);
    }
}

void Listener::serve(Connection& conn) {
    PGconn* pg = conn.raw();
    while (!m_stop) {
        pollfd fd{PQsocket(pg), POLLIN, 0};
        // A negative socket means the connection is gone; returning sends run() into a reconnect.
        if (fd.fd < 0) return;
        int ready = ::poll(&fd, 1, k_poll_ms);
        if (ready < 0 && errno != EINTR) return;
        // A timeout or an interrupted poll only loops back to check m_stop.
        if (ready <= 0) continue;
        if (!PQconsumeInput(pg) || PQstatus(pg) != CONNECTION_OK) return;
        while (PGnotify* n = PQnotifies(pg)) {
            // Copied before PQfreemem, which frees the payload along with the notification.
            std::string payload = n->extra;
            PQfreemem(n);
            // A throwing handler is logged, so one bad notice does not end the thread.
            try {
                m_handlers.on_notify(conn, payload);
            } catch (const std::exception& e) {
                spdlog::error("listener {}: handling a notification failed: {}", m_channel,
                              e.what());
            }
        }
    }
}

}  // namespace orvanta::db
