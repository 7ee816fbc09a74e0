// Per-user request limits of the /api/ endpoints: a token bucket per user kept in memory (each
// service instance limits what it serves). Time is passed in so tests need no clock.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace orvanta::api {

/// A burst of 30 requests, then one per second: the embedding screen's "generate all" loop
/// (a process call and a statistics reload every two seconds) stays under it.
inline constexpr double k_bucket_capacity = 30;
inline constexpr double k_refill_per_second = 1;
/// Buckets idle this long are full again and are dropped to bound memory.
inline constexpr std::chrono::seconds k_idle_bucket_lifetime{600};

class RateLimiter {
  public:
    using clock = std::chrono::steady_clock;
    RateLimiter(double capacity = k_bucket_capacity, double refill = k_refill_per_second)
        : m_capacity(capacity), m_refill(refill) {}

    /// Takes one token for `user`; nullopt when allowed, else the whole seconds to wait.
    std::optional<int> take(const std::string& user, clock::time_point now);

  private:
    struct Bucket {
        double tokens;
        clock::time_point updated;
    };
    double m_capacity;
    double m_refill;
    std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
    clock::time_point m_last_sweep{};
};

}  // namespace orvanta::api
