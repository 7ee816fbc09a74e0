// libpq wrapper: parameter binding and error extraction.
#include "db/connection.hpp"

#include <cstdlib>

namespace orvanta::db {

long PgResult::affected() const {
    const char* n = PQcmdTuples(m_result.get());
    return n && *n ? std::atol(n) : 0;
}

Connection::~Connection() {
    if (m_conn) PQfinish(m_conn);
}

PgError error_from(PGresult* r, PGconn* c) {
    PgError e;
    auto field = [&](int code) {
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
    std::string text(sql);
    std::vector<const char*> values;
    std::vector<int> lengths;
    values.reserve(params.size());
    for (const auto& p : params) {
        values.push_back(p ? p->c_str() : nullptr);
        lengths.push_back(p ? static_cast<int>(p->size()) : 0);
    }
    PGresult* r = PQexecParams(m_conn, text.c_str(), static_cast<int>(params.size()), nullptr,
                               values.data(), lengths.data(), nullptr, 0);
    auto st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) return PgResult(r);
    PgError e = error_from(r, m_conn);
    PQclear(r);
    return unexpected(std::move(e));
}

Expected<PgResult, PgError> Connection::exec_script(const std::string& sql) {
    PGresult* r = PQexec(m_conn, sql.c_str());
    auto st = PQresultStatus(r);
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY)
        return PgResult(r);
    PgError e = error_from(r, m_conn);
    PQclear(r);
    return unexpected(std::move(e));
}

bool Connection::reset() {
    PQreset(m_conn);
    return healthy();
}

Expected<std::unique_ptr<Connection>, PgError> connect(const std::string& conninfo) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        PgError e{"08006", PQerrorMessage(c), "", ""};
        PQfinish(c);
        return unexpected(std::move(e));
    }
    return std::make_unique<Connection>(c);
}

}  // namespace orvanta::db
