// tray.*: placeholder registration until the tray is built.
#include "bridge/commands/commands.hpp"

namespace orvanta::bridge::commands {

void register_tray(router&, app::shell&) {}

}  // namespace orvanta::bridge::commands
