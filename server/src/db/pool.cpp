// Connection pool.
#include "db/pool.hpp"

#include "db/request_tx.hpp"

namespace orvanta::db {

// A moved-from lease holds a null connection, so only the last owner hands the connection back.
Lease::~Lease() {
    if (m_pool && m_conn) m_pool->give_back(std::move(m_conn));
}

Expected<Lease, PgError> Pool::acquire() {
    auto lease = take();
    if (!lease) return lease;
    // If dropping fails, the lease is destroyed on return, and its destructor still gives the
    // connection back through give_back.
    if (auto dropped = drop_caller(**lease); !dropped) return unexpected(dropped.error());
    return lease;
}

Expected<Lease, PgError> Pool::acquire_for_request() { return take(); }

Expected<Lease, PgError> Pool::take() {
    std::unique_lock lock(m_mutex);
    // m_open counts idle and leased connections together, so this wait caps the total at m_size.
    m_available.wait(lock, [&] { return !m_idle.empty() || m_open < m_size; });
    if (!m_idle.empty()) {
        auto c = std::move(m_idle.back());
        m_idle.pop_back();
        return Lease(this, std::move(c));
    }
    // The slot is reserved before unlocking, so connect runs without the mutex. A failed connect
    // frees the slot and wakes one waiter.
    ++m_open;
    lock.unlock();
    auto c = connect(m_conninfo);
    if (!c) {
        std::lock_guard relock(m_mutex);
        --m_open;
        m_available.notify_one();
        return unexpected(c.error());
    }
    return Lease(this, std::move(c.value()));
}

void Pool::give_back(std::unique_ptr<Connection> c) {
    if (c->in_transaction())
        (void)c->exec_script("ROLLBACK");  // a failure shows as unhealthy below
    // A connection that is unhealthy after the rollback and cannot be reset is discarded, and its
    // slot is freed.
    if (!c->healthy() && !c->reset()) c.reset();
    std::lock_guard lock(m_mutex);
    if (c)
        m_idle.push_back(std::move(c));
    else
        --m_open;
    m_available.notify_one();
}

void Pool::close_all() {
    std::lock_guard lock(m_mutex);
    // Only idle connections close. Leased ones stay counted until give_back returns them.
    m_open -= m_idle.size();
    m_idle.clear();
}

}  // namespace orvanta::db
