// Where the window may go: it stays on the program's own origin. Links, scripts and new-window
// requests aimed at other addresses go to the desktop's default handler (the user's browser, mail
// program); frames of any origin may load inside the program's pages, without the bridge;
// downloads are saved where the user says in the native save dialog.
#pragma once

#include "app/shell.hpp"

namespace orvanta::platform {

/// Installs the navigation policy on the shell's view (which must exist).
void install_navigation_policy(app::shell& shell);

/// Asks the user where each download of `context` goes.
void install_downloads(WebKitWebContext* context, app::shell& shell);

}  // namespace orvanta::platform
