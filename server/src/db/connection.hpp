// One libpq connection and its results: every statement goes through exec() or exec_pipeline()
// with its values bound as parameters (text format), so no value ever becomes SQL text. Each
// statement text is prepared once per connection and its name reused afterwards.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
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

/// One statement of a pipeline: its text and its bound values.
struct Step {
    std::string_view sql;
    const std::vector<Param>* params = nullptr;  // null = no parameters
};

class Connection {
  public:
    explicit Connection(PGconn* c) : m_conn(c) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// Runs one statement with bound parameters.
    Expected<PgResult, PgError> exec(std::string_view sql, const std::vector<Param>& params = {});
    /// Sends all steps at once in libpq's pipeline mode and then reads every answer: one round
    /// trip for the lot. PostgreSQL skips the steps after a failing one, so the result is either
    /// every step's result in order or the first error.
    Expected<std::vector<PgResult>, PgError> exec_pipeline(std::span<const Step> steps);
    /// Runs a script of several statements without parameters (migrations, BEGIN; SET ...).
    Expected<PgResult, PgError> exec_script(const std::string& sql);

    bool healthy() const { return !m_broken && PQstatus(m_conn) == CONNECTION_OK; }
    /// True while a transaction is open or failed; a connection in that state is never reused.
    bool in_transaction() const { return PQtransactionStatus(m_conn) != PQTRANS_IDLE; }
    bool reset();
    PGconn* raw() { return m_conn; }

    /// Whose request settings the session keeps past its transactions (see db/request_tx):
    /// "" while it runs as its login role, nullopt when not known.
    const std::optional<std::string>& caller() const { return m_caller; }
    void set_caller(std::optional<std::string> c) { m_caller = std::move(c); }

  private:
    /// The prepared name for `sql`, or "" when the cache is full (then it runs unnamed).
    struct Prepared {
        std::string name;
        bool is_new = false;  // to be prepared in this pipeline
    };
    Prepared prepared_name(std::string_view sql);

    PGconn* m_conn;
    bool m_broken = false;  // left in a state libpq could not recover from: reset before reuse
    // Statement text -> prepared name. Named statements live as long as the session, so the
    // cache is cleared on reset; its size is bounded because filters make texts vary.
    std::unordered_map<std::string, std::string> m_prepared;
    unsigned m_next_name = 0;
    std::optional<std::string> m_caller = "";
};

Expected<std::unique_ptr<Connection>, PgError> connect(const std::string& conninfo);

/// Builds a PgError from a failed result.
PgError error_from(PGresult* r, PGconn* c);

}  // namespace orvanta::db
