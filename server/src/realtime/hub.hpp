// The realtime hub: which socket has joined which channel with which identity, and the fan-out
// of broadcasts, presence and row changes to them. Sessions call in from their strands, the
// change feed from its own thread; one mutex guards the registry and frames are delivered
// outside it (each session queues them on its own strand). The database checks a message needs
// (may this caller read the note of this channel?) run on the query pool, never on a loop; the
// message is finished on the socket's strand once the answer is in.
#pragma once

#include <atomic>
#include <boost/json.hpp>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/secrets.hpp"
#include "db/catalog.hpp"
#include "db/pool.hpp"
#include "http/io_loops.hpp"
#include "http/listener.hpp"
#include "realtime/access.hpp"
#include "realtime/change_feed.hpp"
#include "realtime/protocol.hpp"
#include "realtime/session.hpp"

namespace orvanta::realtime {

class Hub {
  public:
    /// `checks` runs the database work of joins and token refreshes.
    Hub(db::Pool& pool, const db::CatalogStore& catalogs, const config::Secrets& secrets,
        http::WorkQueue& checks, SessionLimits limits = {});
    ~Hub();
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    /// Claims /realtime/v1/websocket for the HTTP listener.
    http::UpgradeHook upgrade_hook();
    /// Stops the change feed; sockets end with the io_context.
    void stop();

    const std::string& jwt_secret() const { return m_secrets.jwt_secret; }

    void on_message(const std::shared_ptr<Session>& s, Message m);
    void on_broadcast(const std::shared_ptr<Session>& s, Broadcast b);
    /// Closes the channels of `s` whose token has expired.
    void expire_channels(const std::shared_ptr<Session>& s, std::int64_t now);
    /// Forgets a closed socket: its channels are left and its presences leave.
    void drop(Session* s);
    /// Delivers a row change to the subscribers allowed to see it (change feed thread).
    void dispatch(const Change& change, const boost::json::array& columns);

    struct Member;
    using Outgoing = std::vector<std::pair<std::shared_ptr<Session>, SharedFrame>>;

  private:
    enum class Verdict { allowed, refused, busy };

    void join(const std::shared_ptr<Session>& s, const Message& m);
    /// Registers a member whose join passed every check and answers the join.
    void admit(const std::shared_ptr<Session>& s, const Message& m,
               const std::shared_ptr<Member>& member, boost::json::array described);
    void leave(const std::shared_ptr<Session>& s, const Message& m);
    void refresh_token(const std::shared_ptr<Session>& s, const Message& m);
    /// Whether `who` may be a member of `topic`: a note's channel admits its readers only.
    bool may_join(const std::string& topic, const Identity& who);
    /// may_join for a message of `s`: a check that needs the database runs on the query pool
    /// while `s` reads nothing further, and `then` gets the verdict on the socket's strand
    /// (not at all once the socket has closed); `busy` when the pool's queue is full.
    void when_may_join(const std::shared_ptr<Session>& s, const std::string& topic,
                       const Identity& who, std::function<void(Verdict)> then);
    /// Whether `member` is still the channel of `s` (a check may have outlived it).
    bool still_member(const std::shared_ptr<Session>& s, const std::shared_ptr<Member>& member);
    /// A share of a note removed or changed: members of its channel who lost access leave.
    void recheck_shared(const Change& change);
    void presence(const std::shared_ptr<Session>& s, const Message& m);
    /// Closes one channel from the server side with a system message naming `reason`.
    void close_channel(const std::shared_ptr<Session>& s, const std::shared_ptr<Member>& member,
                       const std::string& reason);

    std::shared_ptr<Member> find_locked(Session* s, const std::string& topic);
    /// Takes `member` out of the registry; its presence leaves are added to `out`.
    void remove_locked(const std::shared_ptr<Member>& member, Outgoing& out);
    /// Adds a presence_diff for `topic` to every member that follows presence.
    void diff_locked(const std::string& topic, boost::json::object joins,
                     boost::json::object leaves, Outgoing& out);
    boost::json::object state_locked(const std::string& topic);
    std::string next_ref();

    db::Pool& m_pool;
    const db::CatalogStore& m_catalogs;
    const config::Secrets& m_secrets;
    http::WorkQueue& m_checks;
    SessionLimits m_limits;
    std::mutex m_mutex;
    std::unordered_map<std::string, std::vector<std::shared_ptr<Member>>> m_topics;
    std::unordered_map<Session*, std::vector<std::shared_ptr<Member>>> m_by_session;
    std::atomic<std::int64_t> m_next_id{1};
    ChangeFeed m_feed;
};

}  // namespace orvanta::realtime
