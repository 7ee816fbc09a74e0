/*
 * Decodes strict base64 and reduces a suggested save name to a plain file name; both are pure
 * functions with no shared state.
 */
#include "bridge/commands/save_payload.hpp"

#include <array>

namespace orvanta::bridge::commands {
namespace {

constexpr std::string_view k_alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// A reverse table over all 256 byte values. Each alphabet character maps to its index; every other
// byte, "=" and whitespace included, maps to -1, which the decoder rejects.
constexpr std::array<int, 256> k_values = [] {
    std::array<int, 256> values{};
    values.fill(-1);
    for (std::size_t i = 0; i < k_alphabet.size(); ++i)
        values[static_cast<unsigned char>(k_alphabet[i])] = static_cast<int>(i);
    return values;
}();

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
    // Only up to two trailing "=" are set aside; any other "=" meets -1. So "T===" leaves "T=" and
    // is refused.
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int count = 0;
    for (std::size_t i = 0; i < text.size() - padding; ++i) {
        int value = k_values[static_cast<unsigned char>(text[i])];
        if (value < 0) return std::nullopt;
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<char>(bits >> 16));
            out.push_back(static_cast<char>(bits >> 8));
            out.push_back(static_cast<char>(bits));
            bits = 0;
            count = 0;
        }
    }
    // Handles characters left after the last full group. Three leave 18 bits and give two bytes;
    // two leave 12 bits and give one byte. For example, "TQ==" gives bits 1232, and 1232>>4 = 77
    // is "M". One leftover character cannot make a byte.
    if (count == 3) {
        out.push_back(static_cast<char>(bits >> 10));
        out.push_back(static_cast<char>(bits >> 2));
    } else if (count == 2) {
        out.push_back(static_cast<char>(bits >> 4));
    } else if (count == 1) {
        return std::nullopt;
    }
    return out;
}

std::string plain_file_name(std::string_view suggested) {
    auto slash = suggested.find_last_of('/');
    std::string name(slash == std::string_view::npos ? suggested : suggested.substr(slash + 1));
    // "dir/" leaves an empty last part, and "." or ".." names no file, so each of these becomes
    // "export".
    if (name.empty() || name == "." || name == "..") return "export";
    return name;
}

}  // namespace orvanta::bridge::commands
