// The one way work reaches the GTK main loop from any thread.
#pragma once

#include <functional>

namespace orvanta::platform {

/// Runs `work` on the main loop: at once when called there, else at the loop's next turn.
void dispatch(std::function<void()> work);

}  // namespace orvanta::platform
