// The service's threads: several event loops, each run by exactly one thread, and a pool for
// work that may block for long (password hashing, AI providers, file uploads). A connection
// stays on one loop for its whole life, so its steps need no strand and never change thread;
// a quick handler (a REST query) runs right where its request was read.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/thread_pool.hpp>
#include <memory>
#include <vector>

namespace orvanta::http {

class IoLoops {
  public:
    IoLoops(std::size_t loops, std::size_t blocking_threads);
    ~IoLoops();

    /// The loop for a new connection (round robin).
    boost::asio::io_context& next();
    /// The loop that listens and handles signals.
    boost::asio::io_context& first() { return *m_loops.front(); }
    boost::asio::thread_pool& blocking() { return m_blocking; }

    /// Runs every loop until stop(); returns once all of them and the blocking pool are done.
    void run();
    void stop();

  private:
    using Guard = boost::asio::executor_work_guard<boost::asio::io_context::executor_type>;
    std::vector<std::unique_ptr<boost::asio::io_context>> m_loops;
    std::vector<Guard> m_guards;  // loops without connections yet keep running
    boost::asio::thread_pool m_blocking;
    std::atomic<std::size_t> m_next{0};
};

}  // namespace orvanta::http
