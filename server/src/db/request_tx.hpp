// Runs work for one client request inside one transaction that carries the caller's identity:
// the role, request.jwt.claims and orvanta.encryption_key; the work; COMMIT (or ROLLBACK on any
// error or when asked to). The three are session settings, bound as parameters: they stay with
// the pooled connection once the transaction commits, so the same caller's next request on it
// sends none. A rolled-back transaction undoes them, and Pool::acquire drops them before the
// service's own work. The prologue always travels in one round trip; a single statement whose
// end is known travels with it.
#pragma once

#include <functional>
#include <optional>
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

/// A request transaction begun on a connection: what its session carries once it ends.
struct OpenTx {
    std::string caller;                 // after COMMIT: this caller's settings
    std::optional<std::string> before;  // after ROLLBACK: what it carried before
};

Expected<OpenTx, PgError> begin_request_tx(Connection& conn, const Principal& who,
                                           const std::string& encryption_key);
Expected<bool, PgError> end_request_tx(Connection& conn, const OpenTx& tx, TxEnd end);

/// Returns a connection to the service's login role, dropping what a request left in its
/// session (Pool::acquire calls it).
Expected<bool, PgError> drop_caller(Connection& conn);

template <typename T>
Expected<T, PgError> in_request_tx(Pool& pool, const Principal& who, const std::string& key,
                                   const TxWork<T>& work) {
    auto lease = pool.acquire_for_request();
    if (!lease) return unexpected(lease.error());
    Connection& conn = **lease;
    auto tx = begin_request_tx(conn, who, key);
    if (!tx) return unexpected(tx.error());
    auto out = work(conn);
    if (!out) {
        // The work's error is what the caller hears; a failed rollback marks the connection
        // unknown.
        (void)end_request_tx(conn, *tx, TxEnd::rollback);
        return unexpected(out.error());
    }
    auto end = end_request_tx(conn, *tx, out->second);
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
