// libpq wrapper: parameter binding and error extraction.
#include "db/connection.hpp"

#include <cstdlib>

namespace orvanta::db {

long PgResult::affected() const {
    // PQcmdTuples gives e.g. "3" for "UPDATE 3" and an empty string for commands without a row
    // count, read as 0.
    const char* n = PQcmdTuples(m_result.get());
    return n && *n ? std::atol(n) : 0;
}

Connection::~Connection() {
    if (m_conn) PQfinish(m_conn);
}

PgError error_from(PGresult* r, PGconn* c) {
    PgError e;
    auto field = [&](int code) {
        // `r` may be null; then every field is empty, and the sqlstate falls back to 08006 with
        // the connection's own error message.
        const char* v = r ? PQresultErrorField(r, code) : nullptr;
        return std::string(v ? v : "");
    };
    e.sqlstate = field(PG_DIAG_SQLSTATE);
    e.message = field(PG_DIAG_MESSAGE_PRIMARY);
    e.detail = field(PG_DIAG_MESSAGE_DETAIL);
    e.hint = field(PG_DIAG_MESSAGE_HINT);
    if (e.sqlstate.empty()) e.sqlstate = "08006";
    if (e.message.empty()) e.message = PQerrorMessage(c);
    return e;
}

Expected<PgResult, PgError> Connection::exec(std::string_view sql,
                                             const std::vector<Param>& params) {
    // A single statement runs as a one-step pipeline, so it shares the prepared-statement cache
    // and the error handling.
    const Step step{sql, &params};
    auto r = exec_pipeline({&step, 1});
    if (!r) return unexpected(std::move(r.error()));
    return std::move(r->front());
}

Connection::Prepared Connection::prepared_name(std::string_view sql) {
    // Filters and select lists make the REST texts vary; past this many the rest run unnamed
    // (parsed and planned each time, as without a cache) rather than growing without bound.
    constexpr std::size_t k_max_prepared = 512;
    // A known text reuses its name; the cap counts only statements whose prepare already
    // succeeded, and the counter only rises, so a name is never handed out twice.
    if (auto it = m_prepared.find(std::string(sql)); it != m_prepared.end()) return {it->second};
    if (m_prepared.size() >= k_max_prepared) return {};
    return {"orvanta_" + std::to_string(m_next_name++), true};
}

Expected<std::vector<PgResult>, PgError> Connection::exec_pipeline(std::span<const Step> steps) {
    // A send or pipeline-mode failure marks the connection broken, so it is reset before reuse.
    auto lost = [&] {
        m_broken = true;
        return PgError{"08006", PQerrorMessage(m_conn), "", ""};
    };
    if (PQenterPipelineMode(m_conn) != 1) return unexpected(lost());

    // What was queued, in order: a statement to prepare (its text and name) or a step to run.
    struct Queued {
        std::string_view sql;
        std::string name;
        bool is_prepare;
    };
    std::vector<Queued> queued;
    // Each step queues one or two commands (prepare, then execute), hence room for twice the
    // steps.
    queued.reserve(steps.size() * 2);
    std::optional<PgError> failure;
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const auto& step : steps) {
        values.clear();
        lengths.clear();
        int n = step.params ? static_cast<int>(step.params->size()) : 0;
        if (step.params)
            for (const auto& p : *step.params) {
                // A null value pointer sends SQL NULL; for text-format values libpq ignores the
                // lengths.
                values.push_back(p ? p->c_str() : nullptr);
                lengths.push_back(p ? static_cast<int>(p->size()) : 0);
            }
        auto prepared = prepared_name(step.sql);
        // Copied because the string_view need not be null-terminated.
        std::string text(step.sql);
        if (prepared.is_new) {
            // Parameter types are left to the server to infer; m_prepared learns the name only
            // once the prepare's answer is read, so a text repeated within one pipeline is
            // prepared twice under two names.
            if (PQsendPrepare(m_conn, prepared.name.c_str(), text.c_str(), n, nullptr) != 1) {
                failure = lost();
                break;
            }
            queued.push_back({step.sql, prepared.name, true});
        }
        int sent = prepared.name.empty()
                       ? PQsendQueryParams(m_conn, text.c_str(), n, nullptr, values.data(),
                                           lengths.data(), nullptr, 0)
                       : PQsendQueryPrepared(m_conn, prepared.name.c_str(), n, values.data(),
                                             lengths.data(), nullptr, 0);
        if (sent != 1) {
            failure = lost();
            break;
        }
        queued.push_back({step.sql, {}, false});
    }
    // The sync is sent even after a send failure, so the server closes whatever was already
    // queued.
    if (PQpipelineSync(m_conn) != 1) {
        PQexitPipelineMode(m_conn);
        return unexpected(failure ? *failure : lost());
    }

    std::vector<PgResult> results;
    results.reserve(steps.size());
    for (const auto& q : queued) {
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            if (!failure) failure = lost();
            break;
        }
        auto st = PQresultStatus(r);
        bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY;
        if (ok && q.is_prepare) m_prepared.emplace(std::string(q.sql), q.name);
        // After the first error the server answers the later commands with PIPELINE_ABORTED; those
        // are skipped, so the first real error is the one reported.
        if (!ok && st != PGRES_PIPELINE_ABORTED && !failure) failure = error_from(r, m_conn);
        // Only execute results are kept; prepare answers and failures are freed here.
        if (ok && !q.is_prepare)
            results.emplace_back(r);
        else
            PQclear(r);
        // Each queued command's results end with a null; anything more is not expected.
        while (PGresult* extra = PQgetResult(m_conn)) PQclear(extra);
    }
    // The answer to the sync closes the pipeline; only a lost connection ends without it.
    for (int misses = 0; misses < 2;) {
        PGresult* r = PQgetResult(m_conn);
        if (!r) {
            ++misses;
            continue;
        }
        bool sync = PQresultStatus(r) == PGRES_PIPELINE_SYNC;
        PQclear(r);
        if (sync) break;
    }
    // Leaving pipeline mode fails unless every answer was read; that too marks the connection
    // broken.
    if (PQexitPipelineMode(m_conn) != 1) {
        auto e = lost();
        if (!failure) failure = std::move(e);
    }
    if (failure) return unexpected(std::move(*failure));
    return results;
}

Expected<PgResult, PgError> Connection::exec_script(const std::string& sql) {
    // PQexec accepts several semicolon-separated statements and returns the last one's result.
    PGresult* r = PQexec(m_conn, sql.c_str());
    auto st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY)
        return PgResult(r);
    PgError e = error_from(r, m_conn);
    PQclear(r);
    return unexpected(std::move(e));
}

bool Connection::reset() {
    // PQreset reconnects, and the server's prepared statements die with the old session, so the
    // name cache must go too.
    PQreset(m_conn);
    m_prepared.clear();
    m_caller = "";
    m_broken = false;
    return healthy();
}

Expected<std::unique_ptr<Connection>, PgError> connect(const std::string& conninfo) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    // On failure the PGconn is still allocated: its message is copied before PQfinish frees it.
    if (PQstatus(c) != CONNECTION_OK) {
        PgError e{"08006", PQerrorMessage(c), "", ""};
        PQfinish(c);
        return unexpected(std::move(e));
    }
    return std::make_unique<Connection>(c);
}

}  // namespace orvanta::db
