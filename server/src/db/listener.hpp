// A dedicated PostgreSQL connection on its own thread that LISTENs on one channel and hands
// each notification's payload to a handler, reconnecting with a short back-off when the
// connection drops. Notifications sent while it is disconnected are lost, so `on_connect` runs
// after every (re)connection, once LISTEN is in place, to catch up on what may have been missed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "db/connection.hpp"

namespace orvanta::db {

class Listener {
  public:
    struct Handlers {
        /// After LISTEN on a fresh connection; false drops the connection and retries.
        std::function<bool(Connection&)> on_connect;
        std::function<void(Connection&, const std::string& payload)> on_notify;
    };

    /// `channel` is a fixed identifier of the program, never client input.
    Listener(std::string conninfo, std::string channel, Handlers handlers);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    void start();
    void stop();

  private:
    void run();
    /// Listens until the connection fails or stop() is called.
    void serve(Connection& conn);
    /// Waits `ms` or until stop(); false when stopping.
    bool pause(int ms);

    std::string m_conninfo;
    std::string m_channel;
    Handlers m_handlers;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

}  // namespace orvanta::db
