// Accepting connections and running one session per connection.
#include "http/listener.hpp"

#include <spdlog/spdlog.h>

#include <array>
#include <boost/beast.hpp>
#include <boost/beast/websocket/rfc6455.hpp>
#include <chrono>

namespace orvanta::http {
namespace beast = boost::beast;
namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// A connection with no traffic for this long (and no request being answered) is closed, so
// sockets are not held forever. Checked by one lazily re-armed timer per connection rather than
// a timer per read and write, which would reprogram the loop's timer at every request.
constexpr auto k_idle_timeout = std::chrono::seconds(60);
// After a 413, at most this much of the refused body is read and dropped, for at most this long.
constexpr std::size_t k_max_drain = 256 * 1024 * 1024;
constexpr auto k_drain_timeout = std::chrono::seconds(10);

Request to_request(const beast::http::request<beast::http::string_body>& in,
                   const std::string& peer) {
    Request r;
    r.method = std::string(in.method_string());
    std::string_view target = in.target();
    auto q = target.find('?');
    r.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));
    for (const auto& f : in) r.headers[lower(f.name_string())] = std::string(f.value());
    r.body = in.body();
    r.peer = peer;
    return r;
}

// An answer being written: the serializer keeps its place across partial writes.
struct Outgoing {
    explicit Outgoing(beast::http::response<beast::http::string_body> m)
        : message(std::move(m)), serializer(message) {}
    beast::http::response<beast::http::string_body> message;
    beast::http::response_serializer<beast::http::string_body> serializer;
};

// What the access log and the answer need to know about the request being answered.
struct Exchange {
    std::string method;
    std::string path;
    bool keep_alive;
    unsigned version;
    std::chrono::steady_clock::time_point started;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(tcp::socket socket, const Handler& handler, const ServerSettings& settings,
                const UpgradeHook& upgrade, asio::thread_pool& blocking)
        : m_stream(std::move(socket)),
          m_handler(handler),
          m_settings(settings),
          m_upgrade(upgrade),
          m_blocking(blocking),
          m_idle(m_stream.get_executor()) {
        boost::system::error_code ec;
        auto ep = m_stream.socket().remote_endpoint(ec);
        m_peer = ec ? "?" : ep.address().to_string();
    }

    void run() {
        asio::dispatch(m_stream.get_executor(), [self = shared_from_this()] {
            // Writes are tried at once and must not block the loop (asynchronous operations
            // are unaffected by this flag).
            beast::error_code ignored;
            self->m_stream.socket().non_blocking(true, ignored);
            self->touch();
            self->arm_idle_check();
            self->do_read();
        });
    }

  private:
    void touch() { m_last_activity = std::chrono::steady_clock::now(); }

    void arm_idle_check() {
        m_idle.expires_at(m_last_activity + k_idle_timeout);
        m_idle.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->m_closed) return;
            if (self->m_busy) self->touch();
            if (self->m_busy ||
                std::chrono::steady_clock::now() < self->m_last_activity + k_idle_timeout)
                return self->arm_idle_check();
            beast::error_code ignored;
            self->m_stream.socket().close(ignored);  // ends the pending read or write
        });
    }

    void do_read() {
        // The header comes first: the body limit depends on the target.
        m_parser.emplace();
        m_parser->header_limit(64 * 1024);
        // Beast checks a declared length against the limit as the header ends, before the
        // target is known here: that check is ours (on_header), and chunked bodies get the
        // limit from then on.
        m_parser->body_limit(boost::none);
        beast::http::async_read_header(
            m_stream, m_buffer, *m_parser,
            beast::bind_front_handler(&HttpSession::on_header, shared_from_this()));
    }

    void on_header(beast::error_code ec, std::size_t) {
        if (ec) return on_read(ec, 0);
        touch();
        const std::size_t limit = m_settings.body_limit(m_parser->get().target());
        if (auto length = m_parser->content_length(); length && *length > limit)
            return on_read(beast::http::error::body_limit, 0);
        m_parser->body_limit(limit);
        // A request without a body, or whose body is already buffered, needs no trip through
        // the loop: it is parsed at once.
        if (m_parser->is_done()) return on_read({}, 0);
        if (auto length = m_parser->content_length(); length && m_buffer.size() >= *length) {
            beast::http::read(m_stream.socket(), m_buffer, *m_parser, ec);
            return on_read(ec, 0);
        }
        beast::http::async_read(
            m_stream, m_buffer, *m_parser,
            beast::bind_front_handler(&HttpSession::on_read, shared_from_this()));
    }

    void on_read(beast::error_code ec, std::size_t) {
        if (ec == beast::http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
            return do_close();
        if (ec == beast::http::error::body_limit) {
            // The client may still be sending; the rest is read and dropped after the answer so
            // it sees the 413 instead of a reset connection.
            m_draining = true;
            Response r = Response::json(
                413,
                R"({"code":"PGRST413","message":"Request body too large","details":null,"hint":null})");
            return do_write(std::move(r), {"?", "?", false, 11, std::chrono::steady_clock::now()});
        }
        if (ec) return do_close();
        auto started = std::chrono::steady_clock::now();
        touch();
        auto& in = m_parser->get();
        if (m_upgrade.accept && beast::websocket::is_upgrade(in) &&
            in.target().substr(0, in.target().find('?')) == m_upgrade.path) {
            m_closed = true;  // the connection is the WebSocket's now
            m_idle.cancel();
            beast::error_code ignored;
            m_stream.socket().non_blocking(false, ignored);
            return m_upgrade.accept(std::move(m_stream), m_parser->release());
        }
        m_busy = true;
        Request req = to_request(in, m_peer);
        Exchange ex{req.method, req.path, in.keep_alive(), in.version(), started};
        if (!m_settings.may_block || !m_settings.may_block(req))
            return do_write(call(req), std::move(ex));
        // Long work leaves the loop, so the other connections on it keep being served; the
        // answer is written back on the connection's own loop.
        asio::post(m_blocking,
                   [self = shared_from_this(), req = std::move(req), ex = std::move(ex)]() mutable {
                       Response res = self->call(req);
                       asio::post(self->m_stream.get_executor(),
                                  [self, res = std::move(res), ex = std::move(ex)]() mutable {
                                      self->do_write(std::move(res), std::move(ex));
                                  });
                   });
    }

    Response call(const Request& req) {
        try {
            return m_handler(req);
        } catch (const std::exception& e) {
            spdlog::error("handler failed on {} {}: {}", req.method, req.path, e.what());
            return Response::json(
                500, R"({"code":"500","message":"Internal error","details":null,"hint":null})");
        }
    }

    void do_write(Response res, Exchange ex) {
        m_busy = false;
        touch();
        const bool keep_alive = ex.keep_alive;
        beast::http::response<beast::http::string_body> out;
        out.version(ex.version);
        out.result(static_cast<unsigned>(res.status));
        for (auto& [name, value] : res.headers) out.set(name, value);
        out.set(beast::http::field::server, "orvanta-server");
        bool head = ex.method == "HEAD";
        std::size_t len = res.body.size();
        out.body() = head ? std::string() : std::move(res.body);
        out.keep_alive(keep_alive);
        out.prepare_payload();
        if (head && !res.header("content-length")) out.content_length(len);
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - ex.started)
                      .count();
        spdlog::info("{} {} {} {} {:.1f}ms", m_peer, ex.method, ex.path, res.status, us / 1000.0);
        // Most answers fit in the socket's send buffer: they are written at once, and only
        // the rest of a bigger one waits for the socket on the loop.
        m_response = std::make_unique<Outgoing>(std::move(out));
        beast::error_code ec;
        beast::http::write(m_stream.socket(), m_response->serializer, ec);
        if (ec != asio::error::would_block) return on_write(ec, keep_alive);
        beast::http::async_write(
            m_stream, m_response->serializer,
            [self = shared_from_this(), keep_alive](beast::error_code ec, std::size_t) {
                self->on_write(ec, keep_alive);
            });
    }

    void on_write(beast::error_code ec, bool keep_alive) {
        m_response.reset();
        touch();
        if (!ec && m_draining) return do_drain(0);
        if (ec || !keep_alive) return do_close();
        do_read();
    }

    void do_drain(std::size_t drained) {
        if (drained > k_max_drain) return do_close();
        m_stream.expires_after(k_drain_timeout);
        m_stream.async_read_some(asio::buffer(m_scratch), [self = shared_from_this(), drained](
                                                              beast::error_code ec, std::size_t n) {
            if (ec) return self->do_close();
            self->do_drain(drained + n);
        });
    }

    void do_close() {
        m_closed = true;
        m_idle.cancel();
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    const Handler& m_handler;
    const ServerSettings& m_settings;
    const UpgradeHook& m_upgrade;
    asio::thread_pool& m_blocking;
    std::string m_peer;
    std::optional<beast::http::request_parser<beast::http::string_body>> m_parser;
    std::unique_ptr<Outgoing> m_response;
    bool m_draining = false;
    std::array<char, 16384> m_scratch{};
    asio::steady_timer m_idle;
    std::chrono::steady_clock::time_point m_last_activity;
    bool m_busy = false;    // a handler is working on a request
    bool m_closed = false;  // closed or handed over: the idle check stops
};

class Listener : public std::enable_shared_from_this<Listener> {
  public:
    Listener(IoLoops& loops, const tcp::endpoint& at, Handler handler, ServerSettings settings,
             UpgradeHook upgrade)
        : m_loops(loops),
          m_acceptor(loops.first()),
          m_handler(std::move(handler)),
          m_settings(std::move(settings)),
          m_upgrade(std::move(upgrade)) {
        m_acceptor.open(at.protocol());
        m_acceptor.set_option(asio::socket_base::reuse_address(true));
        m_acceptor.bind(at);
        m_acceptor.listen(asio::socket_base::max_listen_connections);
    }

    void do_accept() {
        m_acceptor.async_accept(
            m_loops.next(), beast::bind_front_handler(&Listener::on_accept, shared_from_this()));
    }

  private:
    void on_accept(beast::error_code ec, tcp::socket socket) {
        if (!ec) {
            socket.set_option(tcp::no_delay(true), ec);
            std::make_shared<HttpSession>(std::move(socket), m_handler, m_settings, m_upgrade,
                                          m_loops.blocking())
                ->run();
        }
        if (m_acceptor.is_open()) do_accept();
    }

    IoLoops& m_loops;
    tcp::acceptor m_acceptor;
    // Owned here and referenced by sessions, which never outlive the loops.
    Handler m_handler;
    ServerSettings m_settings;
    UpgradeHook m_upgrade;
};

}  // namespace

void start_listener(IoLoops& loops, const tcp::endpoint& at, Handler handler,
                    ServerSettings settings, UpgradeHook upgrade) {
    std::make_shared<Listener>(loops, at, std::move(handler), std::move(settings),
                               std::move(upgrade))
        ->do_accept();
}

}  // namespace orvanta::http
