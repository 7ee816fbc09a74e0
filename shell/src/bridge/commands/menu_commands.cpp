// menu.*: menus are not built yet on this shell; each command answers a clear refusal. The
// macOS-only ones say why they can never work here.
#include "bridge/commands/commands.hpp"

namespace orvanta::bridge::commands {

void register_menus(router& r, app::shell&) {
    for (const char* name :
         {"menu.set_as_windows_menu_for_nsapp", "menu.set_as_help_menu_for_nsapp"}) {
        r.add(name, [](const call_ptr& c) {
            c->reject("command '" + c->command() + "' not available on Linux (macOS only)");
        });
    }
}

}  // namespace orvanta::bridge::commands
