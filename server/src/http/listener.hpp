// The HTTP/1.1 server (Boost.Beast): a listener that accepts connections and one http_session
// per connection that reads requests, calls the plain handler and writes answers, with
// keep-alive. The io_context runs on several threads; each session's steps are serialised by
// its own strand, and the handler may block on the database (the thread count bounds that).
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <functional>
#include <memory>

#include "http/message.hpp"

namespace orvanta::http {

using Handler = std::function<Response(const Request&)>;

struct ServerLimits {
    std::size_t body_limit;  // bigger bodies get 413 before the handler runs
};

using UpgradeRequest = boost::beast::http::request<boost::beast::http::string_body>;

/// A WebSocket upgrade request for `path` leaves the HTTP session: the stream (still on the
/// session's strand) and the request move to `accept`, which answers the handshake itself.
struct UpgradeHook {
    std::string path;
    std::function<void(boost::beast::tcp_stream, UpgradeRequest)> accept;
};

/// Binds and starts accepting; throws on bind failure.
void start_listener(boost::asio::io_context& ioc, const boost::asio::ip::tcp::endpoint& at,
                    Handler handler, ServerLimits limits, UpgradeHook upgrade = {});

}  // namespace orvanta::http
