// Token buckets per user.
#include "api/rate_limit.hpp"

#include <algorithm>
#include <cmath>

namespace orvanta::api {

std::optional<int> RateLimiter::take(const std::string& user, clock::time_point now) {
    std::lock_guard lock(m_mutex);
    // The sweep runs at most once per idle lifetime, under the same lock as the take. It drops
    // buckets idle longer than that, which by then would have refilled to full anyway.
    if (now - m_last_sweep > k_idle_bucket_lifetime) {
        std::erase_if(m_buckets, [&](const auto& kv) {
            return now - kv.second.updated > k_idle_bucket_lifetime;
        });
        m_last_sweep = now;
    }
    // A new user starts with a full bucket and gets no refill step; an existing one is refilled
    // for the time since its last take.
    auto [it, fresh] = m_buckets.try_emplace(user, Bucket{m_capacity, now});
    Bucket& b = it->second;
    if (!fresh) {
        double elapsed = std::chrono::duration<double>(now - b.updated).count();
        // The refill is capped at capacity. `max(0, …)` keeps a `now` earlier than the last update
        // from removing tokens.
        b.tokens = std::min(m_capacity, b.tokens + std::max(0.0, elapsed) * m_refill);
        b.updated = now;
    }
    if (b.tokens >= 1) {
        b.tokens -= 1;
        return std::nullopt;
    }
    // The wait is the time for the missing fraction of a token to refill, rounded up and at least
    // one second. Example: 0.3 tokens at 1 per second give ceil(0.7) = 1; 0 tokens at 0.5 per
    // second give ceil(2) = 2.
    return std::max(1, static_cast<int>(std::ceil((1 - b.tokens) / m_refill)));
}

}  // namespace orvanta::api
