// One realtime WebSocket: the handshake (refused unless the `apikey` parameter is the
// install's key), a read loop handing each message to the hub, which may hold the next read
// while a message's database work runs off the loop, and a bounded write queue that any thread
// may feed. A client that falls behind (too many or too many bytes queued) or stays
// silent past the heartbeat timeout is disconnected.
#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>

#include "http/listener.hpp"
#include "realtime/protocol.hpp"

namespace orvanta::realtime {

class Hub;

struct SessionLimits {
    std::size_t max_queued_frames = 1024;
    std::size_t max_queued_bytes = 8 * 1024 * 1024;
    std::size_t max_message_bytes = 1024 * 1024;
};

class Session : public std::enable_shared_from_this<Session> {
  public:
    /// A session leaves the hub when its socket closes, never in its destructor: the ones
    /// still pending at shut-down die with their io_context, possibly after the hub.
    Session(boost::beast::tcp_stream stream, Hub& hub, SessionLimits limits);

    /// Checks the key and the protocol version, then answers the handshake.
    void start(http::UpgradeRequest request);

    /// Queues a frame; safe from any thread. Overflowing the queue closes the socket.
    void deliver(SharedFrame frame);
    void deliver(const Message& m) { deliver(std::make_shared<const Frame>(encode(m, m_vsn))); }

    /// Runs `f` on the socket's loop, where every step of the session runs.
    template <typename F>
    void post(F&& f) {
        boost::asio::post(m_ws.get_executor(), std::forward<F>(f));
    }
    /// Holds the read loop: no further message is read until the returned hold is released
    /// (from any thread), so messages are still handled in the order they came. Loop only.
    std::shared_ptr<void> hold_reads();
    /// Whether the socket is still open; asked on its loop.
    bool open() const { return !m_closed; }

    Vsn vsn() const { return m_vsn; }
    const std::string& api_key() const { return m_api_key; }

  private:
    void refuse(unsigned status, std::string message);
    void on_accept(boost::beast::error_code ec);
    void do_read();
    void on_read(boost::beast::error_code ec, std::size_t bytes);
    void enqueue(SharedFrame frame);
    void do_write();
    void on_write(boost::beast::error_code ec, std::size_t bytes);
    void schedule_tick();
    void close();

    boost::beast::websocket::stream<boost::beast::tcp_stream> m_ws;
    Hub& m_hub;
    SessionLimits m_limits;
    Vsn m_vsn = Vsn::v1;
    std::string m_api_key;
    boost::beast::flat_buffer m_buffer;
    std::deque<SharedFrame> m_queue;
    std::size_t m_queued_bytes = 0;
    bool m_writing = false;
    bool m_closed = false;
    bool m_reads_held = false;
    bool m_joined_hub = false;
    std::chrono::steady_clock::time_point m_last_heard;
    boost::asio::steady_timer m_tick;
};

}  // namespace orvanta::realtime
