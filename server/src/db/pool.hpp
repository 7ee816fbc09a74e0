// A fixed-size pool of libpq connections shared by the request threads. A lease returns its
// connection on destruction; a connection left inside a transaction or broken is reset first,
// so one failed request never poisons the next.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "db/connection.hpp"

namespace orvanta::db {

class Pool;

class Lease {
  public:
    Lease(Pool* pool, std::unique_ptr<Connection> c) : m_pool(pool), m_conn(std::move(c)) {}
    Lease(Lease&&) = default;
    Lease& operator=(Lease&&) = default;
    ~Lease();
    Connection& operator*() { return *m_conn; }
    Connection* operator->() { return m_conn.get(); }

  private:
    Pool* m_pool;
    std::unique_ptr<Connection> m_conn;
};

class Pool {
  public:
    Pool(std::string conninfo, std::size_t size) : m_conninfo(std::move(conninfo)), m_size(size) {}
    Pool(const Pool&) = delete;
    Pool& operator=(const Pool&) = delete;

    /// Waits for a free connection, opening one lazily up to the pool size. It runs as the
    /// service's login role: settings an earlier request left in its session are dropped first.
    Expected<Lease, PgError> acquire();
    /// The same for a request transaction (db/request_tx), which replaces an earlier caller's
    /// settings itself, or keeps them when they are the same caller's.
    Expected<Lease, PgError> acquire_for_request();
    void close_all();
    const std::string& conninfo() const { return m_conninfo; }

  private:
    friend class Lease;
    Expected<Lease, PgError> take();
    void give_back(std::unique_ptr<Connection> c);

    std::string m_conninfo;
    std::size_t m_size;
    std::size_t m_open = 0;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::mutex m_mutex;
    std::condition_variable m_available;
};

}  // namespace orvanta::db
