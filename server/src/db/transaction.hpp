// A plain transaction for the service's own work on a pooled connection: BEGIN when made,
// COMMIT when asked, ROLLBACK when it leaves scope uncommitted (an early return or an error).
// Request transactions that carry a caller's identity are request_tx's, not this.
#pragma once

#include <utility>

#include "db/connection.hpp"

namespace orvanta::db {

class Transaction {
  public:
    [[nodiscard]] static Expected<Transaction, PgError> begin(Connection& conn) {
        auto r = conn.exec_script("BEGIN");
        if (!r) return unexpected(r.error());
        return Transaction(conn);
    }
    Transaction(Transaction&& o) noexcept : m_conn(std::exchange(o.m_conn, nullptr)) {}
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;
    ~Transaction() {
        // A failed ROLLBACK leaves the connection in a transaction; the pool drops such ones.
        if (m_conn) (void)m_conn->exec_script("ROLLBACK");
    }

    [[nodiscard]] Expected<bool, PgError> commit() {
        Connection* conn = std::exchange(m_conn, nullptr);
        auto r = conn->exec_script("COMMIT");
        if (!r) return unexpected(r.error());
        return true;
    }

  private:
    explicit Transaction(Connection& conn) : m_conn(&conn) {}
    Connection* m_conn;
};

}  // namespace orvanta::db
