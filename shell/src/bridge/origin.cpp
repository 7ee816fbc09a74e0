// Origin parsing: only what the policy needs, no general address parser.
#include "bridge/origin.hpp"

#include <algorithm>
#include <cctype>

namespace orvanta::bridge {

std::string origin_of(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return "";
    const std::string_view scheme = address.substr(0, colon);
    const bool scheme_ok =
        std::isalpha(static_cast<unsigned char>(scheme.front())) &&
        std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
        });
    if (!scheme_ok || address.substr(colon + 1, 2) != "//") return "";
    std::string_view authority = address.substr(colon + 3);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    // A user part names nobody's origin: "orvanta://localhost@elsewhere" is elsewhere.
    if (auto at = authority.rfind('@'); at != std::string_view::npos)
        authority = authority.substr(at + 1);
    if (authority.empty()) return "";
    std::string origin = std::string(scheme) + "://" + std::string(authority);
    std::transform(origin.begin(), origin.end(), origin.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return origin;
}

// The text before the first newline is the first part and the rest is the second. With no newline,
// the first part is empty and the whole text is the second.
relayed_call split_relayed(std::string_view text) {
    const auto newline = text.find('\n');
    if (newline == std::string_view::npos) return {{}, text};
    return {text.substr(0, newline), text.substr(newline + 1)};
}

}  // namespace orvanta::bridge
