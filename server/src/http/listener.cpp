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

// After a refusal (413, 401, 503), at most this much of the refused body is read and dropped,
// for at most this long between reads, so the client sees the answer rather than a reset.
constexpr std::size_t k_max_drain = 256 * 1024 * 1024;
constexpr auto k_drain_timeout = std::chrono::seconds(10);
constexpr std::size_t k_header_limit = 64 * 1024;
// A body above this size is read only once the caller's key has been verified from the header:
// without a valid key nobody gets the service to hold or store megabytes. Smaller bodies arrive
// with their header anyway.
constexpr std::size_t k_keyless_body = 64 * 1024;

using HeaderParser = beast::http::request_parser<beast::http::empty_body>;
using TextParser = beast::http::request_parser<beast::http::string_body>;
using FileParser = beast::http::request_parser<beast::http::file_body>;

Request to_request(const beast::http::request_header<>& in, const std::string& peer) {
    Request r;
    r.method = std::string(in.method_string());
    std::string_view target = in.target();
    auto q = target.find('?');
    r.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));
    for (const auto& f : in) r.headers[lower(f.name_string())] = std::string(f.value());
    r.peer = peer;
    return r;
}

Response too_large() {
    return Response::json(
        413,
        R"({"code":"PGRST413","message":"Request body too large","details":null,"hint":null})");
}

Response internal_error() {
    return Response::json(
        500, R"({"code":"500","message":"Internal error","details":null,"hint":null})");
}

/// The answer when a cap or a queue is full: the client is told to come back shortly.
Response busy() {
    Response r = Response::json(
        503,
        R"({"code":"503","message":"The service is busy, try again shortly","details":null,"hint":null})");
    r.set_header("Retry-After", "1");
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

// What every session of one listener shares; owned by the listener, which outlives them.
struct Shared {
    Handler handler;
    ServerSettings settings;
    UpgradeHook upgrade;
    IoLoops& loops;
    Admission admission;
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
  public:
    HttpSession(tcp::socket socket, std::string peer, Admission::Hold slot, Shared& shared)
        : m_stream(std::move(socket)),
          m_shared(shared),
          m_settings(shared.settings),
          m_peer(std::move(peer)),
          m_slot(std::move(slot)),
          m_idle(m_stream.get_executor()) {}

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
        m_idle.expires_at(m_last_activity + m_settings.idle_timeout);
        m_idle.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->m_closed) return;
            if (self->m_busy) self->touch();
            if (self->m_busy || std::chrono::steady_clock::now() <
                                    self->m_last_activity + self->m_settings.idle_timeout)
                return self->arm_idle_check();
            beast::error_code ignored;
            self->m_stream.socket().close(ignored);  // ends the pending read or write
        });
    }

    void do_read() {
        // The header comes alone first: the body's limit and whether it is read at all depend
        // on the target and the caller. Beast would check a declared length
        // against its default limit as the header ends; that check is ours (on_header).
        m_text.reset();
        m_header.emplace();
        m_header->header_limit(k_header_limit);
        m_header->body_limit(boost::none);
        beast::http::async_read_header(
            m_stream, m_buffer, *m_header,
            beast::bind_front_handler(&HttpSession::on_header, shared_from_this()));
    }

    void on_header(beast::error_code ec, std::size_t) {
        if (ec) return on_read(ec);
        touch();
        const auto started = std::chrono::steady_clock::now();
        const auto& head = m_header->get();
        m_request = to_request(head, m_peer);
        m_exchange = {m_request.method, m_request.path, head.keep_alive(), head.version(), started};
        const std::size_t limit = m_settings.body_limit(head.target());
        const auto length = m_header->content_length();
        const bool has_body = length ? *length > 0 : m_header->chunked();
        if (length && *length > limit) return refuse(too_large());
        if (has_body && (!length || *length > k_keyless_body) && m_settings.admit)
            if (auto refusal = m_settings.admit(m_request)) return refuse(std::move(*refusal));
        if (has_body && m_settings.spool_dir)
            if (auto folder = m_settings.spool_dir(head.target())) return spool(*folder, limit);
        if (has_body) {
            // Chunked bodies are held to their limit, which they may reach.
            auto hold = m_shared.admission.reserve_body(length.value_or(limit));
            if (!hold) return refuse(busy());
            m_body_hold = std::move(*hold);
        }
        m_text.emplace(std::move(*m_header));
        m_text->body_limit(limit);
        start_body(*m_text);
    }

    /// Writes the body to a new file in `folder` as it arrives; it takes no share of the memory
    /// budget.
    void spool(const std::filesystem::path& folder, std::size_t limit) {
        m_request.spooled = SpooledBody::create(folder);
        beast::error_code ec;
        m_file.emplace(std::move(*m_header));
        m_file->body_limit(limit);
        if (m_request.spooled)
            m_file->get().body().open(m_request.spooled->path().c_str(), beast::file_mode::write,
                                      ec);
        if (!m_request.spooled || ec) {
            spdlog::error("cannot spool a request body into {}: {}", folder.string(), ec.message());
            return refuse(internal_error());
        }
        start_body(*m_file);
    }

    template <typename Parser>
    void start_body(Parser& parser) {
        // A body already in the buffer needs no trip through the loop: it is parsed at once.
        if (parser.is_done()) return on_read({});
        const auto length = parser.content_length();
        if (length && m_buffer.size() >= *length) {
            beast::error_code ec;
            beast::http::read(m_stream.socket(), m_buffer, parser, ec);
            return on_read(ec);
        }
        read_body(parser);
    }

    /// Reads the body a piece at a time, so each piece counts as activity.
    template <typename Parser>
    void read_body(Parser& parser) {
        beast::http::async_read_some(
            m_stream, m_buffer, parser,
            [self = shared_from_this(), &parser](beast::error_code ec, std::size_t) {
                self->touch();
                if (ec || parser.is_done()) return self->on_read(ec);
                self->read_body(parser);
            });
    }

    void on_read(beast::error_code ec) {
        if (ec == beast::http::error::end_of_stream || ec == beast::error::timeout ||
            ec == asio::error::connection_reset || ec == asio::error::operation_aborted)
            return do_close();
        if (ec == beast::http::error::body_limit) return refuse(too_large());
        if (ec) return do_close();
        touch();
        if (m_file) {
            m_file.reset();  // closes the file
            if (!m_request.spooled->map()) return refuse(internal_error());
            return dispatch();
        }
        auto& in = m_text->get();
        if (m_shared.upgrade.accept && beast::websocket::is_upgrade(in) &&
            in.target().substr(0, in.target().find('?')) == m_shared.upgrade.path) {
            m_closed = true;  // the connection is the WebSocket's now
            m_idle.cancel();
            beast::error_code ignored;
            m_stream.socket().non_blocking(false, ignored);
            return m_shared.upgrade.accept(std::move(m_stream), m_text->release());
        }
        m_request.body = std::move(in.body());
        dispatch();
    }

    void dispatch() {
        m_busy = true;
        const RunsOn where = m_settings.runs_on ? m_settings.runs_on(m_request) : RunsOn::loop;
        if (where == RunsOn::loop) return do_write(call(m_request), m_exchange);
        // SQL and long work leave the loop, so the other connections on it keep being served;
        // the answer is written back on the connection's own loop.
        WorkQueue& queue =
            where == RunsOn::queries ? m_shared.loops.queries() : m_shared.loops.blocking();
        const bool queued = queue.try_post([self = shared_from_this()]() mutable {
            Response res = self->call(self->m_request);
            asio::post(self->m_stream.get_executor(), [self, res = std::move(res)]() mutable {
                self->do_write(std::move(res), self->m_exchange);
            });
        });
        if (!queued) do_write(busy(), m_exchange);
    }

    /// Answers without reading the rest of the body, which is drained after the answer.
    void refuse(Response r) {
        m_draining = true;
        m_exchange.keep_alive = false;
        do_write(std::move(r), m_exchange);
    }

    Response call(const Request& req) {
        try {
            return m_shared.handler(req);
        } catch (const std::exception& e) {
            spdlog::error("handler failed on {} {}: {}", req.method, req.path, e.what());
            return internal_error();
        }
    }

    void do_write(Response res, Exchange ex) {
        m_busy = false;
        // The request is answered: its body's memory goes back now.
        m_request = Request{};
        m_file.reset();
        m_body_hold = Admission::Hold{};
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
    Shared& m_shared;
    const ServerSettings& m_settings;
    std::string m_peer;
    Admission::Hold m_slot;       // this connection's place under the caps
    Admission::Hold m_body_hold;  // the body's share of the memory budget
    std::optional<HeaderParser> m_header;
    std::optional<TextParser> m_text;
    std::optional<FileParser> m_file;  // reading a spooled body
    Request m_request;                 // the request being read or answered
    Exchange m_exchange{};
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
        : m_acceptor(loops.first()),
          m_shared{std::move(handler), std::move(settings), std::move(upgrade), loops,
                   Admission(settings.limits)} {
        m_acceptor.open(at.protocol());
        m_acceptor.set_option(asio::socket_base::reuse_address(true));
        m_acceptor.bind(at);
        m_acceptor.listen(asio::socket_base::max_listen_connections);
    }

    void do_accept() {
        m_acceptor.async_accept(
            m_shared.loops.next(),
            beast::bind_front_handler(&Listener::on_accept, shared_from_this()));
    }

  private:
    void on_accept(beast::error_code ec, tcp::socket socket) {
        if (!ec) {
            socket.set_option(tcp::no_delay(true), ec);
            auto ep = socket.remote_endpoint(ec);
            std::string peer = ec ? "?" : ep.address().to_string();
            if (auto slot = m_shared.admission.connect(peer))
                std::make_shared<HttpSession>(std::move(socket), std::move(peer), std::move(*slot),
                                              m_shared)
                    ->run();
            else
                turn_away(socket);
        }
        if (m_acceptor.is_open()) do_accept();
    }

    /// A connection over a cap gets a short 503 and is closed; the write fits in a fresh
    /// socket's send buffer, so it never waits.
    static void turn_away(tcp::socket& socket) {
        static const std::string k_answer = [] {
            const std::string body = R"({"message":"Too many connections, try again shortly"})";
            return "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nConnection: close\r\n"
                   "Content-Type: application/json\r\nContent-Length: " +
                   std::to_string(body.size()) + "\r\n\r\n" + body;
        }();
        beast::error_code ignored;
        socket.non_blocking(true, ignored);
        socket.write_some(asio::buffer(k_answer), ignored);
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

    tcp::acceptor m_acceptor;
    // Owned here and referenced by sessions, which never outlive the loops.
    Shared m_shared;
};

}  // namespace

void start_listener(IoLoops& loops, const tcp::endpoint& at, Handler handler,
                    ServerSettings settings, UpgradeHook upgrade) {
    std::make_shared<Listener>(loops, at, std::move(handler), std::move(settings),
                               std::move(upgrade))
        ->do_accept();
}

}  // namespace orvanta::http
