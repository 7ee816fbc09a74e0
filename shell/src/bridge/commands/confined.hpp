// Page-given paths go through the program's confined folders; a refusal names the command.
#pragma once

#include "bridge/call.hpp"
#include "platform/confined_files.hpp"

namespace orvanta::bridge::commands {

/// The result of `access()`, which reads or opens a page-given path; its confinement refusal
/// becomes the call's refusal.
template <class Access>
auto confined(const call& c, Access&& access) {
    try {
        return access();
    } catch (const platform::confinement_error& error) {
        throw command_error("command '" + c.command() + "' refused: " + error.what());
    }
}

}  // namespace orvanta::bridge::commands
