// The loopback HTTP fake used by the provider contract tests; see loopback_server.hpp.
#include "loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace orvanta::testing {

LoopbackServer::LoopbackServer(Responder responder) : m_responder(std::move(responder)) {
    m_listen_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(m_listen_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen_fd, 16) != 0)
        throw std::runtime_error("loopback server: cannot listen");
    // The port was 0 at bind time, so getsockname is the only way to learn the real one that
    // base_url reports.
    socklen_t len = sizeof addr;
    ::getsockname(m_listen_fd, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // The thread starts last, once m_listen_fd and m_port are set, because serve reads the
    // listening fd straight away.
    m_thread = std::thread([this] { serve(); });
}

// Setting m_stop ends serve's loop within one 50 ms poll timeout; the join comes before close so
// the thread never polls a closed fd.
LoopbackServer::~LoopbackServer() {
    m_stop = true;
    m_thread.join();
    ::close(m_listen_fd);
}

// Returns a copy taken under the lock, so a test can read while the serving thread is still
// appending.
std::vector<SeenRequest> LoopbackServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Connections are served one after another on this one thread: each is read, answered and closed
// before the next accept.
void LoopbackServer::serve() {
    while (!m_stop) {
        // Poll with a short timeout so the destructor can stop the loop without a wake-up fd.
        pollfd p{m_listen_fd, POLLIN, 0};
        // A timeout and a poll error both just go back to check m_stop.
        if (::poll(&p, 1, 50) <= 0) continue;
        int client = ::accept(m_listen_fd, nullptr, nullptr);
        if (client < 0) continue;
        handle(client);
        ::close(client);
    }
}

// Reads until the head and Content-Length body bytes are in, parses them into a SeenRequest, asks
// the responder, records the request, then writes the answer; if the peer closes first, nothing is
// recorded or answered.
void LoopbackServer::handle(int client) {
    std::string data;
    char buf[65536];
    std::size_t header_end = std::string::npos;
    std::size_t content_length = 0;
    SeenRequest req;
    while (true) {
        ssize_t n = ::recv(client, buf, sizeof buf, 0);
        if (n <= 0) return;
        data.append(buf, static_cast<std::size_t>(n));
        // The head is parsed once, on the first read that holds the blank line; later reads only
        // add body bytes.
        if (header_end == std::string::npos) {
            header_end = data.find("\r\n\r\n");
            if (header_end == std::string::npos) continue;
            std::size_t line_end = data.find("\r\n");
            std::string first = data.substr(0, line_end);
            auto sp1 = first.find(' ');
            auto sp2 = first.find(' ', sp1 + 1);
            req.method = first.substr(0, sp1);
            // For "POST /v1/chat/completions HTTP/1.1" this gives method "POST" and target
            // "/v1/chat/completions".
            req.target = first.substr(sp1 + 1, sp2 - sp1 - 1);
            std::size_t pos = line_end + 2;
            while (pos < header_end) {
                std::size_t eol = data.find("\r\n", pos);
                std::string line = data.substr(pos, eol - pos);
                pos = eol + 2;
                auto colon = line.find(':');
                // Lines without a colon are skipped; names are lower-cased so tests look up
                // "authorization", and a repeated name keeps its last value.
                if (colon == std::string::npos) continue;
                std::string name = line.substr(0, colon);
                for (auto& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                std::string value = line.substr(colon + 1);
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                req.headers[name] = value;
            }
            if (auto it = req.headers.find("content-length"); it != req.headers.end())
                content_length = std::stoul(it->second);
        }
        // Example: blank line at 100 and Content-Length 20 need at least 124 bytes, the 4 skipping
        // the blank line; with no Content-Length the body is empty.
        if (data.size() >= header_end + 4 + content_length) break;
    }
    req.body = data.substr(header_end + 4, content_length);
    CannedReply reply = m_responder(req);
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(req);
    }
    // The reason phrase is always "X", whatever the status.
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\n";
    bool has_type = false;
    for (const auto& [k, v] : reply.headers) {
        out += k + ": " + v + "\r\n";
        if (k == "Content-Type") has_type = true;
    }
    // The JSON default applies unless a reply header is spelled exactly "Content-Type"; the
    // comparison is case-sensitive.
    if (!has_type) out += "Content-Type: application/json\r\n";
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    out += reply.body;
    std::size_t sent = 0;
    while (sent < out.size()) {
        // MSG_NOSIGNAL stops a client that hung up from raising SIGPIPE in the test process; a
        // failed send drops the rest of the answer.
        ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

}  // namespace orvanta::testing
