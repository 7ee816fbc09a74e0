// The transaction prologue of a client request, sent in libpq's pipeline mode so that it costs
// one round trip, alone or together with the request's statement and its end.
#include "db/request_tx.hpp"

#include <array>

namespace orvanta::db {

namespace {

// The role name is one of three fixed words (checked when the token was verified), so it is
// part of the statement text; the claims and the key are bound parameters.
const char* set_role_sql(const std::string& role) {
    return role == "service_role"    ? "SET LOCAL ROLE service_role"
           : role == "authenticated" ? "SET LOCAL ROLE authenticated"
                                     : "SET LOCAL ROLE anon";
}

constexpr const char* k_set_claims =
    "SELECT set_config('request.jwt.claims', $1, true), "
    "set_config('orvanta.encryption_key', $2, true)";

const char* end_sql(TxEnd end) { return end == TxEnd::commit ? "COMMIT" : "ROLLBACK"; }

/// Runs `BEGIN; SET LOCAL ROLE; settings` followed by `tail` in one pipeline; on failure the
/// transaction is rolled back before the error is returned.
Expected<std::vector<PgResult>, PgError> run_with_prologue(Connection& conn, const Principal& who,
                                                           const std::string& key,
                                                           std::span<const Step> tail) {
    const std::vector<Param> settings{who.claims_json, key};
    std::array<Step, 5> steps{Step{"BEGIN"}, Step{set_role_sql(who.role)},
                              Step{k_set_claims, &settings}};
    std::size_t n = 3;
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
    if (const auto* fixed = std::get_if<TxEnd>(&end)) {
        const std::array<Step, 2> tail{statement, Step{end_sql(*fixed)}};
        auto r = run_with_prologue(conn, who, key, tail);
        if (!r) return unexpected(std::move(r.error()));
        return std::move(r->at(3));
    }
    auto r = run_with_prologue(conn, who, key, {&statement, 1});
    if (!r) return unexpected(std::move(r.error()));
    PgResult result = std::move(r->at(3));
    auto done = conn.exec(end_sql(std::get<TxDecision>(end)(result)));
    if (!done) return unexpected(std::move(done.error()));
    return result;
}

}  // namespace orvanta::db
