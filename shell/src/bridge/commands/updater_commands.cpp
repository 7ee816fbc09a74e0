// updater.*: the self-update facility is not built yet; every command says so plainly.
#include "bridge/commands/commands.hpp"

namespace orvanta::bridge::commands {

void register_updater(router& r, app::shell&) {
    for (const char* name :
         {"updater.check", "updater.download", "updater.install", "updater.download_and_install"}) {
        r.add(name, [](const call_ptr& c) {
            c->reject("command '" + c->command() + "' not available: self-update is not built yet");
        });
    }
}

}  // namespace orvanta::bridge::commands
