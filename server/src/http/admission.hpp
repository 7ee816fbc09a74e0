// What the service lets in at once: open connections, overall and per remote address, and the
// bytes of request bodies held in memory across all connections. Every grant is an RAII hold,
// so a connection or a body that ends for any reason gives its share back.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvanta::http {

/// The caps, from the service's settings (config::Options).
struct AdmissionLimits {
    std::size_t connections = 0;             // all clients together
    std::size_t connections_per_client = 0;  // per remote address
    std::size_t body_budget = 0;             // body bytes buffered in memory at once
};

class Admission {
  public:
    explicit Admission(AdmissionLimits limits) : m_limits(limits) {}
    Admission(const Admission&) = delete;
    Admission& operator=(const Admission&) = delete;

    /// A granted share, returned when destroyed.
    class Hold {
      public:
        Hold() = default;
        Hold(Hold&& o) noexcept { swap(o); }
        Hold& operator=(Hold&& o) noexcept {
            Hold(std::move(o)).swap(*this);
            return *this;
        }
        ~Hold();

      private:
        friend class Admission;
        Hold(Admission* a, std::string peer, std::size_t bytes)
            : m_admission(a), m_peer(std::move(peer)), m_bytes(bytes) {}
        void swap(Hold& o) noexcept {
            std::swap(m_admission, o.m_admission);
            std::swap(m_peer, o.m_peer);
            std::swap(m_bytes, o.m_bytes);
        }
        Admission* m_admission = nullptr;
        std::string m_peer;       // set for a connection
        std::size_t m_bytes = 0;  // set for a body
    };

    /// A connection from `peer`, or nullopt when either connection cap is reached.
    std::optional<Hold> connect(const std::string& peer);
    /// Room for a body of `bytes` in memory, or nullopt when the budget would be exceeded.
    std::optional<Hold> reserve_body(std::size_t bytes);

  private:
    void release(const Hold& h);

    const AdmissionLimits m_limits;
    std::mutex m_mutex;  // guards the two connection counts
    std::size_t m_connections = 0;
    std::unordered_map<std::string, std::size_t> m_per_client;
    std::atomic<std::size_t> m_body_bytes{0};
};

}  // namespace orvanta::http
