// One libpq connection and its results: every statement goes through exec() with its values
// bound as parameters (text format), so no value ever becomes SQL text.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/expected.hpp"

namespace orvanta::db {

/// An error reported by PostgreSQL (or by libpq, with sqlstate "08006").
struct PgError {
    std::string sqlstate;
    std::string message;
    std::string detail;
    std::string hint;
};

using Param = std::optional<std::string>;  // nullopt = SQL NULL

class PgResult {
  public:
    explicit PgResult(PGresult* r) : m_result(r, &PQclear) {}
    int rows() const { return PQntuples(m_result.get()); }
    int columns() const { return PQnfields(m_result.get()); }
    bool is_null(int row, int col) const { return PQgetisnull(m_result.get(), row, col) != 0; }
    std::string_view get(int row, int col) const {
        return {PQgetvalue(m_result.get(), row, col),
                static_cast<std::size_t>(PQgetlength(m_result.get(), row, col))};
    }
    std::optional<std::string> opt(int row, int col) const {
        if (is_null(row, col)) return std::nullopt;
        return std::string(get(row, col));
    }
    long affected() const;

  private:
    std::shared_ptr<PGresult> m_result;
};

class Connection {
  public:
    explicit Connection(PGconn* c) : m_conn(c) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Runs one statement with bound parameters.
    Expected<PgResult, PgError> exec(std::string_view sql, const std::vector<Param>& params = {});
    /// Runs a script of several statements without parameters (migrations, BEGIN; SET ...).
    Expected<PgResult, PgError> exec_script(const std::string& sql);

    bool healthy() const { return PQstatus(m_conn) == CONNECTION_OK; }
    /// True while a transaction is open or failed; a connection in that state is never reused.
    bool in_transaction() const { return PQtransactionStatus(m_conn) != PQTRANS_IDLE; }
    bool reset();
    PGconn* raw() { return m_conn; }

  private:
    PGconn* m_conn;
};

Expected<std::unique_ptr<Connection>, PgError> connect(const std::string& conninfo);

/// Builds a PgError from a failed result.
PgError error_from(PGresult* r, PGconn* c);

}  // namespace orvanta::db
