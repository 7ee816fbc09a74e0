// Event loops, one thread each, plus the blocking pool.
#include "http/io_loops.hpp"

#include <thread>

namespace orvanta::http {

IoLoops::IoLoops(std::size_t loops, std::size_t blocking_threads)
    : m_blocking(std::max<std::size_t>(blocking_threads, 1)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(loops, 1); ++i) {
        // Concurrency hint 1: the loop is run by one thread, so Asio skips its cross-thread
        // wake-ups (posting from other threads stays safe).
        m_loops.push_back(std::make_unique<boost::asio::io_context>(1));
        m_guards.emplace_back(m_loops.back()->get_executor());
    }
}

IoLoops::~IoLoops() {
    stop();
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
    m_blocking.join();
}

void IoLoops::stop() {
    m_guards.clear();
    for (auto& loop : m_loops) loop->stop();
    m_blocking.stop();
}

}  // namespace orvanta::http
