// Buffered standard-output log sink and the default logger built on it.
#include "app/logging.hpp"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cstdio>
#include <mutex>

namespace orvanta::app {

namespace {

// Like spdlog's stdout sink, without its flush after every line: stdio's own buffering
// (by line on a terminal, by block on a file or pipe) decides when to write.
class BufferedStdoutSink final : public spdlog::sinks::base_sink<std::mutex> {
  protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        spdlog::memory_buf_t line;
        formatter_->format(msg, line);
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    void flush_() override { std::fflush(stdout); }
};

}  // namespace

void configure_logging() {
    auto logger =
        std::make_shared<spdlog::logger>("orvanta-server", std::make_shared<BufferedStdoutSink>());
    logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%^%l%$] %v");
    logger->flush_on(spdlog::level::warn);
    spdlog::set_default_logger(std::move(logger));
    spdlog::flush_every(std::chrono::seconds(1));
}

}  // namespace orvanta::app
