// The HTTP/1.1 server (Boost.Beast): a listener that accepts connections and one session per
// connection that reads requests, calls the plain handler and writes answers, with keep-alive.
// Each connection lives on one of the event loops; request SQL runs on the query pool and work
// that may block for long on the blocking pool, so no statement holds up a loop. What is let in
// at once is bounded (http/admission), and a large body is read only from a caller whose key
// holds.
#pragma once

#include <boost/asio.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "http/admission.hpp"
#include "http/io_loops.hpp"
#include "http/message.hpp"

namespace orvanta::http {

using Handler = std::function<Response(const Request&)>;

/// Where a request's handler runs.
enum class RunsOn { loop, queries, blocking };

struct ServerSettings {
    /// The largest body accepted for a request target; bigger ones get 413 before the handler.
    std::function<std::size_t(std::string_view target)> body_limit;
    /// Where the handler runs for this request (RunsOn::loop when unset).
    std::function<RunsOn(const Request&)> runs_on;
    /// Called with the header alone before a large body is read: an answer refuses the request
    /// (a bad key) without reading its body.
    std::function<std::optional<Response>(const Request&)> admit;
    /// The folder a body for this target is written to as it arrives (nullopt: kept in memory).
    std::function<std::optional<std::filesystem::path>(std::string_view target)> spool_dir;
    AdmissionLimits limits;
    /// A connection with no traffic for this long (and no request being answered) is closed, so
    /// sockets are not held forever. Every piece of a body counts as traffic: an upload that
    /// keeps sending stays open however long it takes. Checked by one lazily re-armed timer per
    /// connection rather than a timer per read and write, which would reprogram the loop's timer
    /// at every request.
    std::chrono::seconds idle_timeout{60};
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
