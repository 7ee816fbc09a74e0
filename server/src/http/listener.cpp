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

// An idle keep-alive connection is closed after this long, so sockets are not held forever.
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

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(tcp::socket socket, Handler& handler, ServerLimits limits,
                const UpgradeHook& upgrade)
        : m_stream(std::move(socket)), m_handler(handler), m_limits(limits), m_upgrade(upgrade) {
        boost::system::error_code ec;
        auto ep = m_stream.socket().remote_endpoint(ec);
        m_peer = ec ? "?" : ep.address().to_string();
    }

    void run() {
        asio::dispatch(m_stream.get_executor(),
                       beast::bind_front_handler(&HttpSession::do_read, shared_from_this()));
    }

  private:
    void do_read() {
        m_parser.emplace();
        m_parser->body_limit(m_limits.body_limit);
        m_parser->header_limit(64 * 1024);
        m_stream.expires_after(k_idle_timeout);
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
            return do_write(std::move(r), false, 11, "?", "?", std::chrono::steady_clock::now());
        }
        if (ec) return do_close();
        auto started = std::chrono::steady_clock::now();
        auto& in = m_parser->get();
        if (m_upgrade.accept && beast::websocket::is_upgrade(in) &&
            in.target().substr(0, in.target().find('?')) == m_upgrade.path) {
            m_stream.expires_never();
            return m_upgrade.accept(std::move(m_stream), m_parser->release());
        }
        Request req = to_request(in, m_peer);
        Response res;
        try {
            res = m_handler(req);
        } catch (const std::exception& e) {
            spdlog::error("handler failed on {} {}: {}", req.method, req.path, e.what());
            res = Response::json(
                500, R"({"code":"500","message":"Internal error","details":null,"hint":null})");
        }
        do_write(std::move(res), in.keep_alive(), in.version(), req.method, req.path, started);
    }

    void do_write(Response res, bool keep_alive, unsigned version, const std::string& method,
                  const std::string& path, std::chrono::steady_clock::time_point started) {
        auto out = std::make_shared<beast::http::response<beast::http::string_body>>();
        out->version(version);
        out->result(static_cast<unsigned>(res.status));
        for (auto& [name, value] : res.headers) out->set(name, value);
        out->set(beast::http::field::server, "orvanta-server");
        bool head = method == "HEAD";
        std::size_t len = res.body.size();
        out->body() = head ? std::string() : std::move(res.body);
        out->keep_alive(keep_alive);
        out->prepare_payload();
        if (head && !res.header("content-length")) out->content_length(len);
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - started)
                      .count();
        spdlog::info("{} {} {} {} {:.1f}ms", m_peer, method, path, res.status, us / 1000.0);
        m_response = out;
        beast::http::async_write(
            m_stream, *out,
            [self = shared_from_this(), keep_alive](beast::error_code ec, std::size_t) {
                self->on_write(ec, keep_alive);
            });
    }

    void on_write(beast::error_code ec, bool keep_alive) {
        m_response.reset();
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
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    }

    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    Handler& m_handler;
    ServerLimits m_limits;
    const UpgradeHook& m_upgrade;
    std::string m_peer;
    std::optional<beast::http::request_parser<beast::http::string_body>> m_parser;
    std::shared_ptr<void> m_response;
    bool m_draining = false;
    std::array<char, 16384> m_scratch{};
};

class Listener : public std::enable_shared_from_this<Listener> {
  public:
    Listener(asio::io_context& ioc, const tcp::endpoint& at, Handler handler, ServerLimits limits,
             UpgradeHook upgrade)
        : m_ioc(ioc),
          m_acceptor(asio::make_strand(ioc)),
          m_handler(std::move(handler)),
          m_limits(limits),
          m_upgrade(std::move(upgrade)) {
        m_acceptor.open(at.protocol());
        m_acceptor.set_option(asio::socket_base::reuse_address(true));
        m_acceptor.bind(at);
        m_acceptor.listen(asio::socket_base::max_listen_connections);
    }

    void do_accept() {
        m_acceptor.async_accept(
            asio::make_strand(m_ioc),
            beast::bind_front_handler(&Listener::on_accept, shared_from_this()));
    }

  private:
    void on_accept(beast::error_code ec, tcp::socket socket) {
        if (!ec) {
            socket.set_option(tcp::no_delay(true), ec);
            std::make_shared<HttpSession>(std::move(socket), m_handler, m_limits, m_upgrade)->run();
        }
        if (m_acceptor.is_open()) do_accept();
    }

    asio::io_context& m_ioc;
    tcp::acceptor m_acceptor;
    Handler m_handler;  // owned here; sessions hold a reference and never outlive the io_context
    ServerLimits m_limits;
    UpgradeHook m_upgrade;  // like m_handler, referenced by sessions
};

}  // namespace

void start_listener(asio::io_context& ioc, const tcp::endpoint& at, Handler handler,
                    ServerLimits limits, UpgradeHook upgrade) {
    std::make_shared<Listener>(ioc, at, std::move(handler), limits, std::move(upgrade))
        ->do_accept();
}

}  // namespace orvanta::http
