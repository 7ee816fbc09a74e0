// The transaction prologue of a client request, sent in libpq's pipeline mode so that it costs
// one round trip, alone or together with the request's statement and its end.
#include "db/request_tx.hpp"

#include <array>

namespace orvanta::db {

namespace {

// One statement sets the caller's role (as SET ROLE would), its claims and the key, all bound
// as parameters. The role is one of three fixed words, checked when the token was verified.
// It also applies the role's own time limits (ALTER ROLE ... SET, see the request-role limits
// migration), which SET ROLE ignores, or the login's when the role has none; they travel only
// with a change of caller, like the rest.
constexpr const char* k_set_identity =
    "WITH role_setting AS ("
    " SELECT split_part(c, '=', 1) AS name, substr(c, strpos(c, '=') + 1) AS value"
    " FROM pg_db_role_setting d, unnest(d.setconfig) c"
    " WHERE d.setrole = to_regrole($1::text)::oid"
    " AND d.setdatabase IN (0, (SELECT oid FROM pg_database WHERE datname = current_database()))"
    " ORDER BY d.setdatabase DESC)"
    "SELECT set_config('role', $1::text, false), set_config('request.jwt.claims', $2, false),"
    " set_config('orvanta.encryption_key', $3, false),"
    " set_config(s.name, coalesce((SELECT value FROM role_setting r WHERE r.name = s.name LIMIT 1),"
    " s.reset_val), false)"
    " FROM pg_settings s WHERE s.name IN ('statement_timeout', "
    "'idle_in_transaction_session_timeout')";

const std::string& checked_role(const std::string& role) {
    static const std::string service = "service_role", authenticated = "authenticated",
                             anon = "anon";
    return role == service ? service : role == authenticated ? authenticated : anon;
}

/// The caller's settings for one transaction, and whether the session carries them already.
struct Identity {
    Identity(const Connection& conn, const Principal& who, const std::string& key) {
        // No NUL can occur in a role, a JSON text or a hex key, so a tag names one caller.
        tag = checked_role(who.role);
        tag += '\0';
        tag += who.claims_json;
        tag += '\0';
        tag += key;
        carried = conn.caller() == tag;
        if (!carried) settings = {checked_role(who.role), who.claims_json, key};
    }
    std::string tag;
    bool carried = false;
    std::vector<Param> settings;  // the settings step's values, when it is needed
};

const char* end_sql(TxEnd end) { return end == TxEnd::commit ? "COMMIT" : "ROLLBACK"; }

/// Sends BEGIN (unless the pipeline's own implicit transaction will do), the settings the
/// session lacks and `tail` in one pipeline, and returns the tail's results. On failure the
/// transaction is rolled back and what the session carries is no longer known.
Expected<std::vector<PgResult>, PgError> run_first(Connection& conn, const Identity& id,
                                                   bool explicit_tx, std::span<const Step> tail) {
    std::array<Step, 4> steps{};
    std::size_t n = 0;
    if (explicit_tx) steps.at(n++) = Step{"BEGIN"};
    if (!id.carried) steps.at(n++) = Step{k_set_identity, &id.settings};
    const std::size_t prologue = n;
    for (const auto& s : tail) steps.at(n++) = s;
    auto r = conn.exec_pipeline({steps.data(), n});
    if (!r) {
        if (conn.in_transaction())
            (void)conn.exec_script("ROLLBACK");  // r holds the error to report
        conn.set_caller(std::nullopt);
        return r;
    }
    r->erase(r->begin(), r->begin() + static_cast<std::ptrdiff_t>(prologue));
    return r;
}

void settle(Connection& conn, const OpenTx& tx, TxEnd end) {
    conn.set_caller(end == TxEnd::commit ? std::optional(tx.caller) : tx.before);
}

}  // namespace

Expected<OpenTx, PgError> begin_request_tx(Connection& conn, const Principal& who,
                                           const std::string& encryption_key) {
    const Identity id(conn, who, encryption_key);
    OpenTx tx{id.tag, conn.caller()};
    auto r = run_first(conn, id, true, {});
    if (!r) return unexpected(std::move(r.error()));
    return tx;
}

Expected<bool, PgError> end_request_tx(Connection& conn, const OpenTx& tx, TxEnd end) {
    // COMMIT of a transaction that has failed rolls it back, and its settings with it.
    if (PQtransactionStatus(conn.raw()) == PQTRANS_INERROR) end = TxEnd::rollback;
    auto r = conn.exec_script(end_sql(end));
    if (!r) {
        conn.set_caller(std::nullopt);
        return unexpected(std::move(r.error()));
    }
    settle(conn, tx, end);
    return true;
}

Expected<bool, PgError> drop_caller(Connection& conn) {
    if (conn.caller() == "") return true;
    auto r = conn.exec_script(
        "RESET ROLE; RESET request.jwt.claims; RESET orvanta.encryption_key; "
        "RESET statement_timeout; RESET idle_in_transaction_session_timeout");
    if (!r) return unexpected(std::move(r.error()));
    conn.set_caller("");
    return true;
}

Expected<PgResult, PgError> run_in_request_tx(Pool& pool, const Principal& who,
                                              const std::string& key, const Step& statement,
                                              const std::variant<TxEnd, TxDecision>& end) {
    auto lease = pool.acquire_for_request();
    if (!lease) return unexpected(lease.error());
    Connection& conn = **lease;
    const Identity id(conn, who, key);
    const OpenTx tx{id.tag, conn.caller()};
    if (std::holds_alternative<TxEnd>(end) && std::get<TxEnd>(end) == TxEnd::commit) {
        // Statements of one pipeline sync form one implicit transaction, committed at the sync
        // and rolled back by any error: no BEGIN or COMMIT to send.
        auto r = run_first(conn, id, false, {&statement, 1});
        if (!r) return unexpected(std::move(r.error()));
        settle(conn, tx, TxEnd::commit);
        return std::move(r->front());
    }
    if (const auto* fixed = std::get_if<TxEnd>(&end)) {
        const std::array<Step, 2> tail{statement, Step{end_sql(*fixed)}};
        auto r = run_first(conn, id, true, tail);
        if (!r) return unexpected(std::move(r.error()));
        settle(conn, tx, *fixed);
        return std::move(r->front());
    }
    auto r = run_first(conn, id, true, {&statement, 1});
    if (!r) return unexpected(std::move(r.error()));
    PgResult result = std::move(r->front());
    auto done = end_request_tx(conn, tx, std::get<TxDecision>(end)(result));
    if (!done) return unexpected(std::move(done.error()));
    return result;
}

}  // namespace orvanta::db
