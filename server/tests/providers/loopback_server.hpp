// A tiny HTTP/1.1 server on 127.0.0.1 for contract tests: it answers each request with whatever
// the test's responder returns and keeps every request it saw. One connection at a time,
// "Connection: close" on every answer, so no keep-alive bookkeeping is needed.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvanta::testing {

struct SeenRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers;  // lower-cased names
    std::string body;
};

struct CannedReply {
    CannedReply() = default;
    CannedReply(int s, std::string b, std::vector<std::pair<std::string, std::string>> h = {})
        : status(s), body(std::move(b)), headers(std::move(h)) {}
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

class LoopbackServer {
  public:
    using Responder = std::function<CannedReply(const SeenRequest&)>;

    explicit LoopbackServer(Responder responder);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::vector<SeenRequest> requests() const;

  private:
    void serve();
    void handle(int client);

    Responder m_responder;
    int m_listen_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::vector<SeenRequest> m_requests;
    std::thread m_thread;
};

}  // namespace orvanta::testing
