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
    if (auto r = conn.exec_script(std::string("BEGIN; SET LOCAL ROLE ") + role); !r)
        return unexpected(r.error());
    auto r = conn.exec(
        "SELECT set_config('request.jwt.claims', $1, true), "
        "set_config('orvanta.encryption_key', $2, true)",
        {who.claims_json, encryption_key});
    if (!r) {
        conn.exec_script("ROLLBACK");
        return unexpected(r.error());
    }
    return true;
}

}  // namespace orvanta::db
