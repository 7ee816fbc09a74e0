// The shipped configuration values.
#include "config/app_config.hpp"

#include <stdexcept>

namespace orvanta::config {

// One origin string feeds both the permission table and config.origin. Pages loaded from
// entry_address therefore carry exactly the origin the table grants.
app_config build_config() {
    const std::string origin = "orvanta://localhost";
    app_config config{
        .app = {.product_name = "orvanta", .version = "0.2.0", .identifier = "com.orvanta.desktop"},
        .windows = {{
            .label = "main",
            .title = "Orvanta",
            .page = "index.html",
            .inner_width = 800,
            .inner_height = 600,
            .resizable = true,
            .maximizable = true,
            .minimizable = true,
            .closable = true,
            .decorations = true,
            .visible = true,
            .focused = true,
            .zoom_hotkeys = false,
            .drag_drop = true,
        }},
        .permissions = default_permissions(origin),
        .front_end = &assets::front_end_table(),
        .scheme = "orvanta",
        .origin = origin,
    };
    // Checks every window that any capability names against the window table. The default table
    // names only "main", which the table holds; a capability naming "settings" would throw here.
    for (const auto& [name, cap] : config.permissions.capabilities) {
        for (const auto& label : cap.windows) {
            bool known = false;
            for (const auto& window : config.windows) known = known || window.label == label;
            if (!known)
                throw std::runtime_error("capability " + name + " names unknown window " + label);
        }
    }
    return config;
}

std::string entry_address(const app_config& config, const window_settings& window) {
    return config.origin + "/" + window.page;
}

}  // namespace orvanta::config
