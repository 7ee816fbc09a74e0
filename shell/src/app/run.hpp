// The library entry of the desktop program.
#pragma once

namespace orvanta::app {

/// Builds the shell, registers the facilities, builds the configuration on its own thread and
/// runs the event loop until the main window closes. Returns the process exit status: 0 after a
/// normal close, 101 after a start-up failure (with its message on standard error).
int run();

}  // namespace orvanta::app
