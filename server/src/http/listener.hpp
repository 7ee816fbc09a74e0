// The HTTP/1.1 server (Boost.Beast): a listener that accepts connections and one session per
// connection that reads requests, calls the plain handler and writes answers, with keep-alive.
// Each connection lives on one of the event loops; a quick handler (which may wait briefly on
// the database) runs on that loop, a request that may block for long on the blocking pool.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>
#include <memory>

#include "http/io_loops.hpp"
#include "http/message.hpp"

namespace orvanta::http {

using Handler = std::function<Response(const Request&)>;

struct ServerSettings {
    /// The largest body accepted for a request target; bigger ones get 413 before the handler.
    std::function<std::size_t(std::string_view target)> body_limit;
    /// Whether the handler may take long on this request (it then runs on the blocking pool).
    std::function<bool(const Request&)> may_block;
};

using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;

/// A WebSocket upgrade request for `path` leaves the HTTP session: the stream (still on the
/// connection's loop) and the request move to `accept`, which answers the handshake itself.
struct UpgradeHook {
    std::string path;
    std::function<void(boost::beast::tcp_stream, UpgradeRequest)> accept;
};

/// Binds and starts accepting; throws on bind failure.
void start_listener(IoLoops& loops, const boost::asio::ip::tcp::endpoint& at, Handler handler,
                    ServerSettings settings, UpgradeHook upgrade = {});

}  // namespace orvanta::http
