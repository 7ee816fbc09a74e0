// The transaction prologue of a client request, sent in libpq's pipeline mode so that it costs
// one round trip, alone or together with the request's statement and its end.
#include "db/request_tx.hpp"

#include <array>

namespace orvanta::db {

namespace {

// One statement sets the caller's role (as SET LOCAL ROLE would), its claims and the key, all
// local to the transaction and all bound as parameters. The role is one of three fixed words,
// checked when the token was verified.
constexpr const char* k_set_identity =
    "SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
    "set_config('orvanta.encryption_key', $3, true)";

const std::string& checked_role(const std::string& role) {
    static const std::string service = "service_role", authenticated = "authenticated",
                             anon = "anon";
    return role == service ? service : role == authenticated ? authenticated : anon;
}

std::vector<Param> identity_params(const Principal& who, const std::string& key) {
    return {checked_role(who.role), who.claims_json, key};
}

const char* end_sql(TxEnd end) { return end == TxEnd::commit ? "COMMIT" : "ROLLBACK"; }

/// Runs `BEGIN; identity settings` followed by `tail` in one pipeline; on failure the
/// transaction is rolled back before the error is returned.
Expected<std::vector<PgResult>, PgError> run_with_prologue(Connection& conn, const Principal& who,
                                                           const std::string& key,
                                                           std::span<const Step> tail) {
    const std::vector<Param> settings = identity_params(who, key);
    std::array<Step, 4> steps{Step{"BEGIN"}, Step{k_set_identity, &settings}};
    std::size_t n = 2;
    for (const auto& s : tail) steps.at(n++) = s;
    auto r = conn.exec_pipeline({steps.data(), n});
    if (!r && conn.in_transaction()) conn.exec_script("ROLLBACK");
    return r;
}

}  // namespace

Expected<bool, PgError> begin_request_tx(Connection& conn, const Principal& who,
                                         const std::string& encryption_key) {
    auto r = run_with_prologue(conn, who, encryption_key, {});
    if (!r) return unexpected(std::move(r.error()));
    return true;
}

Expected<PgResult, PgError> run_in_request_tx(Pool& pool, const Principal& who,
                                              const std::string& key, const Step& statement,
                                              const std::variant<TxEnd, TxDecision>& end) {
    auto lease = pool.acquire();
    if (!lease) return unexpected(lease.error());
    Connection& conn = **lease;
    if (std::holds_alternative<TxEnd>(end) && std::get<TxEnd>(end) == TxEnd::commit) {
        // Statements of one pipeline sync form one implicit transaction, committed at the sync
        // and rolled back by any error: no BEGIN or COMMIT to send, the settings still local.
        const std::vector<Param> settings = identity_params(who, key);
        const std::array<Step, 2> steps{Step{k_set_identity, &settings}, statement};
        auto r = conn.exec_pipeline(steps);
        if (!r) return unexpected(std::move(r.error()));
        return std::move(r->at(1));
    }
    if (const auto* fixed = std::get_if<TxEnd>(&end)) {
        const std::array<Step, 2> tail{statement, Step{end_sql(*fixed)}};
        auto r = run_with_prologue(conn, who, key, tail);
        if (!r) return unexpected(std::move(r.error()));
        return std::move(r->at(2));
    }
    auto r = run_with_prologue(conn, who, key, {&statement, 1});
    if (!r) return unexpected(std::move(r.error()));
    PgResult result = std::move(r->at(2));
    auto done = conn.exec(end_sql(std::get<TxDecision>(end)(result)));
    if (!done) return unexpected(std::move(done.error()));
    return result;
}

}  // namespace orvanta::db
