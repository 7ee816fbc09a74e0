// The shipped permission table. Command names are "<set>.<command>" as the page bridge sends them.
#include "config/permissions.hpp"

#include <array>

namespace orvanta::config {
namespace {

// One group of commands sharing a prefix; default_permissions joins the two with a dot.
struct command_set {
    std::string_view prefix;
    std::initializer_list<std::string_view> commands;
};

// The array size must match the number of sets listed. A twelfth set will not compile until 11 is
// raised. router_test counts each set's members, so a change here also changes that test.
const std::array<command_set, 11> k_granted{{
    {"app",
     {"version", "name", "identifier", "bundle_type", "shell_version", "register_listener",
      "remove_listener"}},
    {"dialog", {"save_file"}},
    {"event", {"listen", "unlisten", "emit", "emit_to"}},
    {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
    {"menu",
     {"new",
      "append",
      "prepend",
      "insert",
      "remove",
      "remove_at",
      "items",
      "get",
      "popup",
      "create_default",
      "set_as_app_menu",
      "set_as_window_menu",
      "set_as_windows_menu_for_nsapp",
      "set_as_help_menu_for_nsapp",
      "text",
      "set_text",
      "is_enabled",
      "set_enabled",
      "is_checked",
      "set_checked",
      "set_accelerator",
      "set_icon"}},
    {"path",
     {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname", "basename",
      "is_absolute"}},
    {"resources", {"close"}},
    {"tray",
     {"new", "get_by_id", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
      "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
      "set_visible"}},
    {"webview",
     {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"}},
    {"window", {"get_all_windows",    "scale_factor",
                "inner_position",     "outer_position",
                "inner_size",         "outer_size",
                "is_fullscreen",      "is_minimized",
                "is_maximized",       "is_focused",
                "is_decorated",       "is_resizable",
                "is_maximizable",     "is_minimizable",
                "is_closable",        "is_visible",
                "is_enabled",         "title",
                "current_monitor",    "primary_monitor",
                "monitor_from_point", "available_monitors",
                "cursor_position",    "theme",
                "is_always_on_top",   "internal_toggle_maximize"}},
    {"updater", {"check", "download", "install", "download_and_install"}},
}};

}  // namespace

// A grant needs all three conditions met by the same capability. A window from one capability and
// an origin from another grant nothing. Lookups are exact and case-sensitive, and the transparent
// comparators let string_view keys be looked up without building a string. An empty table refuses
// everything.
bool permission_table::is_granted(std::string_view window, std::string_view origin,
                                  std::string_view command) const {
    for (const auto& [name, cap] : capabilities) {
        if (cap.windows.contains(window) && cap.origins.contains(origin) &&
            cap.commands.contains(command))
            return true;
    }
    return false;
}

// Builds the single capability "default": window "main", the one origin own_origin, and every
// command from k_granted.
permission_table default_permissions(std::string_view own_origin) {
    capability main{"default", {"main"}, {std::string(own_origin)}, {}};
    for (const auto& set : k_granted) {
        for (std::string_view command : set.commands) {
            // For example, "menu" and "popup" become "menu.popup". A name listed twice collapses
            // into one set entry.
            main.commands.insert(std::string(set.prefix) + "." + std::string(command));
        }
    }
    permission_table table;
    // Keyed by the capability's identifier, so callers and tests find it as
    // capabilities.at("default").
    table.capabilities.emplace(main.identifier, std::move(main));
    return table;
}

}  // namespace orvanta::config
