// Brakes on the auth endpoints. AttemptLimiter counts attempts per e-mail address and per
// client address in PostgreSQL (auth.take_attempt), so instances sharing a database share the
// counts. PasswordGate bounds the Argon2id hashes running at once: each takes 64 MiB and a
// core, and a burst of them would hold the threads every other auth request needs.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "auth/errors.hpp"
#include "config/options.hpp"
#include "db/connection.hpp"

namespace orvanta::auth {

class AttemptLimiter {
  public:
    explicit AttemptLimiter(const config::AuthLimits& limits) : m_limits(limits) {}

    /// Counts one attempt on `endpoint` from the client `peer`; an error to answer with once
    /// the window is full.
    [[nodiscard]] std::optional<AuthError> per_client(db::Connection& conn,
                                                      std::string_view endpoint,
                                                      const std::string& peer) const;
    /// Counts one attempt in `bucket` (sign-in, mail) for an e-mail address.
    [[nodiscard]] std::optional<AuthError> per_address(db::Connection& conn,
                                                       std::string_view bucket,
                                                       const std::string& email) const;

  private:
    std::optional<AuthError> take(db::Connection& conn, std::string bucket, const std::string& key,
                                  int limit, const char* code) const;
    const config::AuthLimits& m_limits;
};

class PasswordGate {
  public:
    /// `slots` hashes run at once and twice as many callers may wait; 0 = half the cores, at
    /// least 2.
    explicit PasswordGate(int slots);

    /// Holds one slot for its lifetime, or none when the gate was full (`admitted()` false).
    class Pass {
      public:
        explicit Pass(PasswordGate* gate) : m_gate(gate) {}
        Pass(Pass&& o) noexcept : m_gate(std::exchange(o.m_gate, nullptr)) {}
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass();
        bool admitted() const { return m_gate != nullptr; }

      private:
        PasswordGate* m_gate;
    };

    /// Waits briefly for a slot unless the queue is full: a caller turned away answers 429
    /// at once instead of holding one of the threads other requests need.
    Pass enter();

  private:
    void leave();
    std::mutex m_mutex;
    std::condition_variable m_freed;
    int m_slots;
    int m_running = 0;
    int m_waiting = 0;
};

/// The answer when the password gate is full.
extern const AuthError k_hash_busy;

}  // namespace orvanta::auth
