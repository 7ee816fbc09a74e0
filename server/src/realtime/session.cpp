// The WebSocket session. Everything but deliver() runs on the stream's strand; deliver() posts
// onto it, so the queue needs no lock.
#include "realtime/session.hpp"

#include <spdlog/spdlog.h>

#include "http/message.hpp"
#include "realtime/access.hpp"
#include "realtime/hub.hpp"

namespace orvanta::realtime {
namespace beast = boost::beast;
namespace asio = boost::asio;
namespace websocket = beast::websocket;

namespace {

// The client sends a heartbeat every 25 s; two missed ones end the socket.
constexpr auto k_heartbeat_timeout = std::chrono::seconds(60);
// The heartbeat timeout is checked only on each tick, so a silent socket is closed between 60 and
// 65 seconds after it was last heard.
constexpr auto k_tick = std::chrono::seconds(5);

}  // namespace

// The last-heard time starts at construction, so even the accept handshake counts against the
// heartbeat timeout.
Session::Session(beast::tcp_stream stream, Hub& hub, SessionLimits limits)
    : m_ws(std::move(stream)),
      m_hub(hub),
      m_limits(limits),
      m_last_heard(std::chrono::steady_clock::now()),
      m_tick(m_ws.get_executor()) {}

void Session::start(http::UpgradeRequest request) {
    std::string_view target = request.target();
    auto q = target.find('?');
    // A target without a query string parses as empty, which gives version 1.0.0 and an empty API
    // key.
    auto params = http::parse_query(q == std::string_view::npos ? "" : target.substr(q + 1));
    std::string vsn_text;
    if (params)
        for (auto& [name, value] : *params) {
            if (name == "apikey") m_api_key = value;
            if (name == "vsn") vsn_text = value;
        }
    auto vsn = parse_vsn(vsn_text);
    // Refusals happen before any WebSocket accept, so the client gets a plain HTTP error response.
    if (!vsn) return refuse(400, "unsupported protocol version");
    m_vsn = *vsn;
    auto key = verify_api_key(m_api_key, m_hub.jwt_secret(), now_seconds());
    if (!key) return refuse(403, key.error());
    m_ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    // Messages over the limit fail the read, and on_read then closes the socket.
    m_ws.read_message_max(m_limits.max_message_bytes);
    m_ws.set_option(websocket::stream_base::decorator([](websocket::response_type& res) {
        res.set(beast::http::field::server, "orvanta-server");
    }));
    // The request is kept in a shared_ptr captured by the handler because async_accept reads it
    // after start returns.
    auto req = std::make_shared<http::UpgradeRequest>(std::move(request));
    m_ws.async_accept(
        *req, [self = shared_from_this(), req](beast::error_code ec) { self->on_accept(ec); });
}

void Session::refuse(unsigned status, std::string message) {
    auto res = std::make_shared<beast::http::response<beast::http::string_body>>();
    res->version(11);
    res->result(status);
    res->set(beast::http::field::content_type, "application/json");
    res->body() = boost::json::serialize(boost::json::object{{"message", message}});
    res->keep_alive(false);
    res->prepare_payload();
    // Written on the TCP layer since no upgrade happened; `res` is captured so the response
    // outlives the write, and only the sending side is shut down once it has gone out.
    beast::http::async_write(m_ws.next_layer(), *res,
                             [self = shared_from_this(), res](beast::error_code, std::size_t) {
                                 beast::error_code ignored;
                                 self->m_ws.next_layer().socket().shutdown(
                                     asio::ip::tcp::socket::shutdown_send, ignored);
                             });
}

void Session::on_accept(beast::error_code ec) {
    if (ec) return;
    // From here on, close() must take the session out of the hub.
    m_joined_hub = true;
    m_last_heard = std::chrono::steady_clock::now();
    schedule_tick();
    do_read();
}

void Session::do_read() {
    m_ws.async_read(m_buffer, beast::bind_front_handler(&Session::on_read, shared_from_this()));
}

void Session::on_read(beast::error_code ec, std::size_t) {
    // Any read error, including the peer closing, ends the session.
    if (ec) return close();
    m_last_heard = std::chrono::steady_clock::now();
    std::string_view data(static_cast<const char*>(m_buffer.data().data()), m_buffer.size());
    auto self = shared_from_this();
    // A message that throws is logged and dropped; the socket stays open. Undecodable frames are
    // dropped silently.
    try {
        if (m_ws.got_binary()) {
            if (auto b = decode_binary(data)) m_hub.on_broadcast(self, std::move(*b));
        } else if (auto m = decode_text(data, m_vsn)) {
            if (m->event == "broadcast") {
                if (auto b = broadcast_from_message(*m)) m_hub.on_broadcast(self, std::move(*b));
            } else {
                m_hub.on_message(self, std::move(*m));
            }
        }
    } catch (const std::exception& e) {
        spdlog::error("realtime: handling a message failed: {}", e.what());
    }
    // The whole buffer is consumed so the next read starts with an empty buffer.
    m_buffer.consume(m_buffer.size());
    // While a check holds reads, no new read is started; the hold's release restarts reading.
    if (!m_closed && !m_reads_held) do_read();
}

// Each copy of the returned handle keeps reads paused; when the last copy is destroyed, reading
// resumes on the session's strand unless the socket has closed.
std::shared_ptr<void> Session::hold_reads() {
    m_reads_held = true;
    // Nothing is owned: the deleter is the release, posted back to the loop.
    return std::shared_ptr<void>(nullptr, [self = shared_from_this()](void*) {
        self->post([self] {
            self->m_reads_held = false;
            if (!self->m_closed) self->do_read();
        });
    });
}

// May be called from any thread; the post moves the frame onto the stream's strand, where the
// queue lives.
void Session::deliver(SharedFrame frame) {
    asio::post(m_ws.get_executor(),
               [self = shared_from_this(), frame = std::move(frame)]() mutable {
                   self->enqueue(std::move(frame));
               });
}

void Session::enqueue(SharedFrame frame) {
    if (m_closed) return;
    // A slow client is disconnected instead of having frames dropped: with a frame limit of 100
    // and 100 frames already queued, the next frame closes the session.
    if (m_queue.size() >= m_limits.max_queued_frames ||
        m_queued_bytes + frame->data.size() > m_limits.max_queued_bytes) {
        spdlog::warn("realtime: a client fell behind ({} messages queued), disconnecting",
                     m_queue.size());
        return close();
    }
    m_queued_bytes += frame->data.size();
    m_queue.push_back(std::move(frame));
    // Only one write runs at a time; on_write starts the next one.
    if (!m_writing) do_write();
}

void Session::do_write() {
    m_writing = true;
    // The frame stays at the front of the queue during the write, because async_write reads its
    // bytes in place.
    const Frame& f = *m_queue.front();
    m_ws.binary(f.binary);
    m_ws.async_write(asio::buffer(f.data),
                     beast::bind_front_handler(&Session::on_write, shared_from_this()));
}

void Session::on_write(beast::error_code ec, std::size_t) {
    m_writing = false;
    // After an error or a close, every queued frame is discarded.
    if (ec || m_closed) {
        m_queue.clear();
        m_queued_bytes = 0;
        return close();
    }
    // The byte count drops only once the frame has been fully written.
    m_queued_bytes -= m_queue.front()->data.size();
    m_queue.pop_front();
    if (!m_queue.empty() && !m_closed) do_write();
}

void Session::schedule_tick() {
    m_tick.expires_after(k_tick);
    m_tick.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (ec || self->m_closed) return;
        if (std::chrono::steady_clock::now() - self->m_last_heard > k_heartbeat_timeout)
            return self->close();
        // Each tick also closes channels whose token has expired, passing the wall-clock time in
        // seconds.
        self->m_hub.expire_channels(self, now_seconds());
        self->schedule_tick();
    });
}

void Session::close() {
    // Idempotent: read, write, tick and queue overflow may all call close().
    if (m_closed) return;
    m_closed = true;
    m_tick.cancel();
    if (m_joined_hub) {
        m_joined_hub = false;
        // The flag is cleared before the call, so the session is dropped from the hub at most
        // once.
        m_hub.drop(this);
    }
    // A frame being written stays alive until its handler runs.
    if (!m_writing) {
        m_queue.clear();
        m_queued_bytes = 0;
    }
    // Closing the socket ends the pending read and write; no close handshake is waited for,
    // so a stalled client cannot hold the session.
    beast::error_code ignored;
    beast::get_lowest_layer(m_ws).socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(m_ws).close();
}

}  // namespace orvanta::realtime
