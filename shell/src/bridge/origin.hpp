// Origins as the bridge and the navigation policy compare them: "scheme://host[:port]" in lower
// case, taken from an address, and the sending frame's origin the bridge relay puts in front of
// each call.
#pragma once

#include <string>
#include <string_view>

namespace orvanta::bridge {

/// The origin of an absolute hierarchical address ("scheme://[user@]host[:port]/..."), or "" for
/// anything else (about:blank, data:, mailto:, relative text).
std::string origin_of(std::string_view address);

/// A relayed call: the sending frame's origin, then a newline, then the call's JSON text.
struct relayed_call {
    std::string_view origin;
    std::string_view message;
};

/// Splits a relayed call; a text without the newline has an empty origin (and is refused).
relayed_call split_relayed(std::string_view text);

}  // namespace orvanta::bridge
