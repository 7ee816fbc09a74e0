// The page bridge's permission table as data: which pages (window and the origin of the frame
// that sent the call) may invoke which commands. Checking a call against it is the only gate
// between a page and a native command.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace orvanta::config {

/// One capability: a set of commands ("set.command" names) granted to the pages of the listed
/// origins ("scheme://host[:port]", compared exactly) shown in the listed windows.
struct capability {
    std::string identifier;
    std::set<std::string, std::less<>> windows;
    std::set<std::string, std::less<>> origins;
    std::set<std::string, std::less<>> commands;
};

struct permission_table {
    std::map<std::string, capability, std::less<>> capabilities;

    /// Whether any capability grants `command` to a page of `origin` in the window `window`.
    bool is_granted(std::string_view window, std::string_view origin,
                    std::string_view command) const;
};

/// The table the program ships with: one capability for the window "main" and the program's own
/// pages, those of `own_origin`.
permission_table default_permissions(std::string_view own_origin);

}  // namespace orvanta::config
