// Start-up in a fixed order: builder → log facility → self-update facility → configuration (on a
// thread with an 8 MiB stack) → application (facilities, main window) → event loop. Each failure
// has its own message and exit status 101.
#include "app/run.hpp"

#include <gtk/gtk.h>
#include <pthread.h>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <optional>

#include "app/shell.hpp"
#include "bridge/commands/commands.hpp"
#include "config/app_config.hpp"
#include "log/log.hpp"
#include "platform/single_instance.hpp"
#include "platform/web_view.hpp"

namespace orvanta::app {
namespace {

constexpr int k_failure_status = 101;
constexpr std::size_t k_config_stack_bytes = 8 * 1024 * 1024;

// What the builder knows before the configuration exists: which facilities to start.
struct builder {
    bool log_facility = false;
    bool update_facility = false;
};

struct config_job {
    std::optional<config::app_config> config;
    std::string error;
};

// Building the configuration touches the whole permission and asset tables; it runs on a thread
// with a known, generous stack rather than whatever the main thread was given.
std::optional<config::app_config> build_config_on_thread() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    config_job job;
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attributes, k_config_stack_bytes) == 0 &&
                   pthread_create(
                       &thread, &attributes,
                       [](void* data) -> void* {
                           auto* j = static_cast<config_job*>(data);
                           try {
                               j->config = config::build_config();
                           } catch (const std::exception& error) {
                               j->error = error.what();
                           } catch (...) {
                               j->error = "unknown error";
                           }
                           return nullptr;
                       },
                       &job) == 0;
    pthread_attr_destroy(&attributes);
    if (!started) {
        std::cerr << "unable to create thread with 8MiB stack" << std::endl;
        std::exit(k_failure_status);
    }
    pthread_join(thread, nullptr);
    if (!job.config) {
        std::cerr << "the generated application context failed during creation: " << job.error
                  << std::endl;
        return std::nullopt;
    }
    return job.config;
}

std::filesystem::path user_folder(const std::string& identifier) {
    return std::filesystem::path(g_get_user_data_dir()) / identifier;
}

// Data, cache and (when the session has a private runtime folder) temporary files: the folders a
// page's paths may reach. They exist from the start, so confined access can open them.
platform::confined_folders own_folders(const std::string& identifier) {
    std::vector<std::filesystem::path> roots{
        user_folder(identifier), std::filesystem::path(g_get_user_cache_dir()) / identifier};
    if (const char* runtime = g_getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        roots.push_back(std::filesystem::path(runtime) / identifier);
    for (const auto& root : roots) std::filesystem::create_directories(root);
    return platform::confined_folders(std::move(roots));
}

int run_application(const builder& facilities, const config::app_config& config) {
    const auto folder = user_folder(config.app.identifier);
    if (facilities.log_facility) log::init(folder / "logs");
    // Self-update is registered but not built yet: its commands answer "not available".

    platform::single_instance instance(folder);
    if (!instance.is_primary()) {
        spdlog::info("{} is already running; its window was asked to come forward",
                     config.app.product_name);
        return 0;
    }
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open the display");

    shell state(config, own_folders(config.app.identifier));
    bridge::router router(config.permissions);
    bridge::commands::register_all(router, state);
    // WebKitWebDriver starts the program with its inspector address in the environment.
    const bool automation = g_getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    platform::open_main_window(
        state, router,
        {.data_folder = folder / "webdata",
         .cache_folder = std::filesystem::path(g_get_user_cache_dir()) / config.app.identifier,
         .automation = automation});
    instance.listen([&state] {
        if (state.window) gtk_window_present(state.window);
    });
    spdlog::info("{} {} started", config.app.product_name, config.app.version);
    gtk_main();
    spdlog::info("main window closed");
    return 0;
}

}  // namespace

int run() {
    builder facilities;
    facilities.log_facility = true;
    facilities.update_facility = true;

    std::optional<config::app_config> config = build_config_on_thread();
    if (!config) return k_failure_status;

    int status = k_failure_status;
    try {
        status = run_application(facilities, *config);
    } catch (const std::exception& error) {
        std::cerr << "error while running application: " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "error while running application: unknown error" << std::endl;
    }
    log::shutdown();
    return status;
}

}  // namespace orvanta::app
