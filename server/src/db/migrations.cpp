// Applying the embedded migrations in order.
#include "db/migrations.hpp"

#include <spdlog/spdlog.h>

namespace orvanta::db {

namespace {
// Arbitrary fixed key for pg_advisory_lock, shared by every instance on one database.
constexpr const char* k_lock = "SELECT pg_advisory_lock(7301964211)";
// The unlock uses the same key as the lock above. Advisory locks belong to the session, so it has
// to run on the connection that took the lock.
constexpr const char* k_unlock = "SELECT pg_advisory_unlock(7301964211)";
constexpr const char* k_meta =
    "CREATE SCHEMA IF NOT EXISTS orvanta_meta;"
    "CREATE TABLE IF NOT EXISTS orvanta_meta.schema_migrations ("
    " set_name text NOT NULL, version text NOT NULL,"
    " applied_at timestamptz NOT NULL DEFAULT now(), PRIMARY KEY (set_name, version));"
    "REVOKE ALL ON SCHEMA orvanta_meta FROM PUBLIC;";
}  // namespace

// Returns how many migrations this call applied, which is 0 when every one is already recorded. An
// error comes back as "step: message (detail)".
Expected<int, std::string> migrate(Connection& conn) {
    // Sends ROLLBACK even when no transaction is open and ignores its outcome, so the first error
    // stays the one reported.
    auto fail = [&](const std::string& what, const PgError& e) {
        // Best effort: the migration's own error is the one to report.
        (void)conn.exec_script("ROLLBACK");
        (void)conn.exec_script(k_unlock);
        return unexpected(what + ": " + e.message +
                          (e.detail.empty() ? "" : " (" + e.detail + ")"));
    };
    // The lock comes before the meta script, so concurrent instances neither race to create
    // orvanta_meta nor apply the same version twice. A second instance waits here until the first
    // unlocks.
    if (auto r = conn.exec_script(k_lock); !r) return fail("lock", r.error());
    if (auto r = conn.exec_script(k_meta); !r) return fail("orvanta_meta", r.error());
    int applied = 0;
    for (const auto& m : embedded_migrations()) {
        auto done = conn.exec(
            "SELECT 1 FROM orvanta_meta.schema_migrations WHERE set_name = $1 AND version = $2",
            {std::string(m.set_name), std::string(m.version)});
        if (!done) return fail("schema_migrations", done.error());
        // A version already recorded for its set is skipped, which makes a rerun apply only new
        // files.
        if (done->rows() > 0) continue;
        spdlog::info("applying migration {}/{}", m.set_name, m.version);
        // The script and its record row commit together. If a script fails, neither its schema
        // change nor its row remains and the next run retries it, while migrations committed
        // earlier stay recorded.
        if (auto r = conn.exec_script("BEGIN"); !r) return fail("BEGIN", r.error());
        if (auto r = conn.exec_script(m.text); !r)
            return fail(std::string(m.set_name) + "/" + m.version, r.error());
        if (auto r = conn.exec(
                "INSERT INTO orvanta_meta.schema_migrations(set_name, version) VALUES ($1, $2)",
                {std::string(m.set_name), std::string(m.version)});
            !r)
            return fail("record", r.error());
        if (auto r = conn.exec_script("COMMIT"); !r) return fail("COMMIT", r.error());
        ++applied;
    }
    (void)conn.exec_script(k_unlock);  // released with the session at worst
    return applied;
}

}  // namespace orvanta::db
