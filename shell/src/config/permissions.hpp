// The page bridge's permission table as data: which windows may invoke which commands. Checking
// a call against it is the only gate between a page and a native command.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace orvanta::config {

/// One capability: a set of windows granted a set of commands ("set.command" names).
struct capability {
    std::string identifier;
    std::set<std::string, std::less<>> windows;
    std::set<std::string, std::less<>> commands;
};

struct permission_table {
    std::map<std::string, capability, std::less<>> capabilities;

    /// Whether any capability grants `command` to the window labelled `window`.
    bool is_granted(std::string_view window, std::string_view command) const;
};

/// The table the program ships with: one capability for the window "main".
permission_table default_permissions();

}  // namespace orvanta::config
