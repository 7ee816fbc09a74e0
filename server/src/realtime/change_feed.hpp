// The change feed: one dedicated PostgreSQL connection on its own thread that LISTENs on the
// channel the row triggers notify, hands each change (with its table's column types) to a
// sink, and reconnects with a short back-off when the connection drops. Changes committed
// while it is disconnected are not replayed.
#pragma once

#include <atomic>
#include <boost/json.hpp>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "db/connection.hpp"
#include "realtime/change.hpp"

namespace orvanta::realtime {

class ChangeFeed {
  public:
    using Sink = std::function<void(const Change&, const boost::json::array& columns)>;

    ChangeFeed(std::string conninfo, Sink sink);
    ~ChangeFeed();
    ChangeFeed(const ChangeFeed&) = delete;
    ChangeFeed& operator=(const ChangeFeed&) = delete;

    void start();
    void stop();

  private:
    void run();
    /// Listens until the connection fails or stop() is called.
    void serve(db::Connection& conn);
    bool load_columns(db::Connection& conn);
    /// Waits `ms` or until stop(); false when stopping.
    bool pause(int ms);

    std::string m_conninfo;
    Sink m_sink;
    std::map<std::string, boost::json::array> m_columns;  // table -> [{name, type}]
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
};

}  // namespace orvanta::realtime
