// The transaction prologue of a client request.
#include "db/request_tx.hpp"

namespace orvanta::db {

Expected<bool, PgError> begin_request_tx(Connection& conn, const Principal& who,
                                         const std::string& encryption_key) {
    // The role name is one of three fixed words (checked when the token was verified), so it
    // can be written into the script; the claims and the key are bound parameters.
    const char* role = who.role == "service_role"    ? "service_role"
                       : who.role == "authenticated" ? "authenticated"
                                                     : "anon";
    // One round trip for the whole prologue: the claims and the key are escaped by libpq's own
    // literal quoting (PQescapeLiteral), which is exact for the connection's encoding.
    auto literal = [&](const std::string& v) {
        char* q = PQescapeLiteral(conn.raw(), v.data(), v.size());
        std::string out = q ? q : "NULL";
        PQfreemem(q);
        return out;
    };
    std::string script = std::string("BEGIN; SET LOCAL ROLE ") + role +
                         "; SELECT set_config('request.jwt.claims', " + literal(who.claims_json) +
                         ", true), set_config('orvanta.encryption_key', " +
                         literal(encryption_key) + ", true)";
    if (auto r = conn.exec_script(script); !r) {
        conn.exec_script("ROLLBACK");
        return unexpected(r.error());
    }
    return true;
}

}  // namespace orvanta::db
