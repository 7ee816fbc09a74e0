// Event loops, one thread each, plus the query and blocking pools.
#include "http/io_loops.hpp"

#include <thread>

namespace orvanta::http {

namespace {
// Jobs a pool holds per thread (running or waiting) before it answers 503: enough to ride out a
// burst, few enough that a job at the back still starts within seconds rather than minutes.
constexpr std::size_t k_jobs_per_thread = 16;
}  // namespace

// Request SQL mostly waits on the database: twice the threads, so one slow statement leaves
// others to answer the quick ones (the request roles' statement_timeout ends the slow ones).
IoLoops::IoLoops(std::size_t loops, std::size_t pool_threads)
    : m_queries(pool_threads * 2, pool_threads * 2 * k_jobs_per_thread),
      m_blocking(pool_threads, pool_threads * k_jobs_per_thread) {
    for (std::size_t i = 0; i < std::max<std::size_t>(loops, 1); ++i) {
        // Concurrency hint 1: the loop is run by one thread, so Asio skips its cross-thread
        // wake-ups (posting from other threads stays safe).
        m_loops.push_back(std::make_unique<boost::asio::io_context>(1));
        m_guards.emplace_back(m_loops.back()->get_executor());
    }
}

IoLoops::~IoLoops() {
    stop();
    m_queries.join();
    m_blocking.join();
}

boost::asio::io_context& IoLoops::next() {
    return *m_loops[m_next.fetch_add(1, std::memory_order_relaxed) % m_loops.size()];
}

void IoLoops::run() {
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < m_loops.size(); ++i)
        threads.emplace_back([loop = m_loops[i].get()] { loop->run(); });
    m_loops.front()->run();
    for (auto& t : threads) t.join();
    m_queries.join();
    m_blocking.join();
}

void IoLoops::stop() {
    m_guards.clear();
    for (auto& loop : m_loops) loop->stop();
    m_queries.stop();
    m_blocking.stop();
}

}  // namespace orvanta::http
