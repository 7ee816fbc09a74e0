// spdlog set up as the program's log facility (async, so the event loop never waits on disk).
#include "log/log.hpp"

#include <spdlog/async.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace orvanta::log {

void init(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    // A small queue: records are few, and every preallocated slot is resident memory.
    spdlog::init_thread_pool(1024, 1);
    auto file = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
        (folder / "orvanta.log").string(), k_max_file_bytes, k_rotated_files);
    auto out = std::make_shared<spdlog::sinks::stdout_sink_mt>();
    auto logger = std::make_shared<spdlog::async_logger>(
        "orvanta", spdlog::sinks_init_list{out, file}, spdlog::thread_pool(),
        spdlog::async_overflow_policy::block);
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::info);
    spdlog::set_default_logger(logger);
}

void shutdown() { spdlog::shutdown(); }

}  // namespace orvanta::log
