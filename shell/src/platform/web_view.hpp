// The main window and its web view: private scheme, persistent website data, the page bridge,
// permission answers, console relay and WebDriver automation.
#pragma once

#include <filesystem>

#include "app/shell.hpp"
#include "bridge/router.hpp"

namespace orvanta::platform {

struct web_view_options {
    std::filesystem::path data_folder;   ///< website data (IndexedDB, local storage)
    std::filesystem::path cache_folder;  ///< HTTP and other caches
    bool automation;                     ///< driven by WebKitWebDriver
};

/// Creates the main window from its settings and starts loading the entry page. `router`
/// must outlive the window. Throws when the window cannot be made.
void open_main_window(app::shell& shell, const bridge::router& router,
                      const web_view_options& options);

}  // namespace orvanta::platform
