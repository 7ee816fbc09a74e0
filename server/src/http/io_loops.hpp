// The service's threads: several event loops, each run by exactly one thread, and two pools for
// work that must not hold a loop: one for request SQL (REST), one for work that may block for
// long (password hashing, AI providers, file uploads). Kept apart so a flood of slow sign-ins
// never queues a quick select behind it. A connection stays on one loop for its whole life, so
// its steps need no strand and never change thread.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>
#include <vector>

namespace orvanta::http {

/// A thread pool whose queue holds at most `depth` jobs (queued or running): a full queue
/// refuses new work at once rather than letting it wait without bound.
class WorkQueue {
  public:
    WorkQueue(std::size_t threads, std::size_t depth)
        : m_pool(std::max<std::size_t>(threads, 1)), m_depth(depth) {}

    /// Queues `job`; false (and `job` dropped) when the queue is full.
    template <typename Job>
    bool try_post(Job&& job) {
        if (m_pending.fetch_add(1, std::memory_order_relaxed) >= m_depth) {
            m_pending.fetch_sub(1, std::memory_order_relaxed);
            return false;
        }
        boost::asio::post(m_pool, [this, job = std::forward<Job>(job)]() mutable {
            m_pending.fetch_sub(1, std::memory_order_relaxed);
            job();
        });
        return true;
    }
    void stop() { m_pool.stop(); }
    void join() { m_pool.join(); }

  private:
    boost::asio::thread_pool m_pool;
    const std::size_t m_depth;
    std::atomic<std::size_t> m_pending{0};
};

class IoLoops {
  public:
    /// Each pool gets `pool_threads` threads and a queue bounded in proportion (see WorkQueue).
    IoLoops(std::size_t loops, std::size_t pool_threads);
    ~IoLoops();

    /// The loop for a new connection (round robin).
    boost::asio::io_context& next();
    /// The loop that listens and handles signals.
    boost::asio::io_context& first() { return *m_loops.front(); }
    WorkQueue& queries() { return m_queries; }
    WorkQueue& blocking() { return m_blocking; }

    /// Runs every loop until stop(); returns once all of them and the pools are done.
    void run();
    void stop();

  private:
    using Guard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
    std::vector<std::unique_ptr<boost::asio::io_context>> m_loops;
    std::vector<Guard> m_guards;  // loops without connections yet keep running
    WorkQueue m_queries;
    WorkQueue m_blocking;
    std::atomic<std::size_t> m_next{0};
};

}  // namespace orvanta::http
