// The change feed: one dedicated PostgreSQL connection on its own thread that LISTENs on the
// channel the row triggers notify, hands each change (with its table's column types) to a
// sink, and reconnects with a short back-off when the connection drops. Changes committed
// while it is disconnected are not replayed.
#pragma once

#include <boost/json.hpp>
#include <functional>
#include <map>
#include <string>

#include "db/listener.hpp"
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
    bool load_columns(db::Connection& conn);
    void deliver(const std::string& payload);

    Sink m_sink;
    std::map<std::string, boost::json::array> m_columns;  // table -> [{name, type}]
    db::Listener m_listener;                              // last: its thread uses the above
};

}  // namespace orvanta::realtime
