// Attempt counting in the database and the password-hash gate.
#include "auth/limits.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

namespace orvanta::auth {
namespace {

// The database function takes bucket, key, limit and window; the two numbers travel as text and
// are cast to int in SQL, and the single result is the seconds to wait.
const char* const k_take_attempt = "SELECT auth.take_attempt($1, $2, $3::int, $4::int)";
// A waiter gives up after this long: by then the burst is an attack, not a queue.
constexpr auto k_gate_wait = std::chrono::seconds(3);

}  // namespace

const AuthError k_hash_busy{429, "over_request_rate_limit",
                            "Too many sign-in attempts at once; try again shortly", 1};

std::optional<AuthError> AttemptLimiter::take(db::Connection& conn, std::string bucket,
                                              const std::string& key, int limit,
                                              const char* code) const {
    auto r = conn.exec(k_take_attempt, {bucket, key, std::to_string(limit),
                                        std::to_string(m_limits.window_seconds)});
    if (!r) return db_failure("rate limit", r.error());
    int wait = std::atoi(std::string(r->get(0, 0)).c_str());
    // A wait of 0 or less means the attempt fit in the window; a wait of 12 becomes "try again in
    // 12 s", with 12 also as the error's wait.
    if (wait <= 0) return std::nullopt;
    return AuthError{429, code, "Too many attempts; try again in " + std::to_string(wait) + " s",
                     wait};
}

std::optional<AuthError> AttemptLimiter::per_client(db::Connection& conn, std::string_view endpoint,
                                                    const std::string& peer) const {
    // Buckets are per endpoint, so "client:signup" keyed by the peer does not use up the attempts
    // of another endpoint.
    return take(conn, "client:" + std::string(endpoint), peer, m_limits.per_client,
                "over_request_rate_limit");
}

std::optional<AuthError> AttemptLimiter::per_address(db::Connection& conn, std::string_view bucket,
                                                     const std::string& email) const {
    // Only the "mail" bucket reports the e-mail send code; any other bucket, such as sign-in,
    // reports the generic rate code.
    return take(conn, "address:" + std::string(bucket), email, m_limits.per_address,
                bucket == "mail" ? "over_email_send_rate_limit" : "over_request_rate_limit");
}

PasswordGate::PasswordGate(int slots)
    : m_slots(slots > 0 ? slots
                        : std::max(2, static_cast<int>(std::thread::hardware_concurrency() / 2))) {}

PasswordGate::Pass::~Pass() {
    if (m_gate) m_gate->leave();
}

PasswordGate::Pass PasswordGate::enter() {
    std::unique_lock lock(m_mutex);
    if (m_running >= m_slots) {
        // With 4 slots, at most 8 callers wait; the ninth is turned away without waiting.
        if (m_waiting >= 2 * m_slots) return Pass(nullptr);
        ++m_waiting;
        // The predicate is checked again after each wake-up, so a spurious wake, or a slot another
        // caller took first, keeps this one waiting until the deadline.
        bool freed = m_freed.wait_for(lock, k_gate_wait, [&] { return m_running < m_slots; });
        --m_waiting;
        if (!freed) return Pass(nullptr);
    }
    ++m_running;
    return Pass(this);
}

void PasswordGate::leave() {
    {
        std::lock_guard lock(m_mutex);
        --m_running;
    }
    // The notification comes after the lock is released, and one freed slot wakes one waiter.
    m_freed.notify_one();
}

}  // namespace orvanta::auth
