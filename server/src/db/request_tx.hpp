// Runs work for one client request inside one transaction that carries the caller's identity:
// BEGIN; the role, request.jwt.claims and orvanta.encryption_key as transaction-local
// settings; the work; COMMIT (or ROLLBACK on any error or when asked to). The prologue always
// travels in one round trip; a single statement whose end is known travels with it.
#pragma once

#include <functional>
#include <string>
#include <variant>

#include "db/pool.hpp"

namespace orvanta::db {

struct Principal {
    std::string role;         // anon, authenticated or service_role
    std::string claims_json;  // the verified JWT claims
    std::string user_id;      // "sub", empty for API keys
    std::string email;
};

enum class TxEnd { commit, rollback };

/// `work` returns the outcome; a PgError from it (or from the setup) rolls back.
template <typename T>
using TxWork = std::function<Expected<std::pair<T, TxEnd>, PgError>(Connection&)>;

Expected<bool, PgError> begin_request_tx(Connection& conn, const Principal& who,
                                         const std::string& encryption_key);

template <typename T>
Expected<T, PgError> in_request_tx(Pool& pool, const Principal& who, const std::string& key,
                                   const TxWork<T>& work) {
    auto lease = pool.acquire();
    if (!lease) return unexpected(lease.error());
    Connection& conn = **lease;
    if (auto r = begin_request_tx(conn, who, key); !r) return unexpected(r.error());
    auto out = work(conn);
    if (!out) {
        conn.exec_script("ROLLBACK");
        return unexpected(out.error());
    }
    auto end = conn.exec_script(out->second == TxEnd::commit ? "COMMIT" : "ROLLBACK");
    if (!end) return unexpected(end.error());
    return std::move(out->first);
}

/// Decides how a transaction ends from its statement's result.
using TxDecision = std::function<TxEnd(const PgResult&)>;

/// One statement in its own request transaction. With an end fixed in advance, the prologue,
/// the statement and COMMIT/ROLLBACK go in a single round trip; with a decision, the end is
/// sent once the result is in (two round trips).
Expected<PgResult, PgError> run_in_request_tx(Pool& pool, const Principal& who,
                                              const std::string& key, const Step& statement,
                                              const std::variant<TxEnd, TxDecision>& end);

}  // namespace orvanta::db
