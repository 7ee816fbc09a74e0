// The shell's built-in command sets, each registering its handlers with the router.
// Command names are "<set>.<command>"; the permission table decides which a page may call.
#pragma once

#include "app/shell.hpp"
#include "bridge/router.hpp"

namespace orvanta::bridge::commands {

void register_app(router& r, app::shell& s);      ///< app.* and resources.close
void register_events(router& r, app::shell& s);   ///< event.*
void register_paths(router& r, app::shell& s);    ///< path.*
void register_windows(router& r, app::shell& s);  ///< window.* and webview.*
void register_images(router& r, app::shell& s);   ///< image.*
void register_menus(router& r, app::shell& s);    ///< menu.*
void register_tray(router& r, app::shell& s);     ///< tray.*
void register_updater(router& r, app::shell& s);  ///< updater.*
void register_dialogs(router& r, app::shell& s);  ///< dialog.*

inline void register_all(router& r, app::shell& s) {
    register_app(r, s);
    register_events(r, s);
    register_paths(r, s);
    register_windows(r, s);
    register_images(r, s);
    register_menus(r, s);
    register_tray(r, s);
    register_updater(r, s);
    register_dialogs(r, s);
}

}  // namespace orvanta::bridge::commands
