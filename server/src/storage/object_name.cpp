// Object name and bucket id checks.
#include "storage/object_name.hpp"

#include "http/message.hpp"

namespace orvanta::storage {

namespace {

// Only ASCII letters, digits and the punctuation below pass; backslash, percent, control and
// non-ASCII bytes all fall to the default.
bool allowed_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    switch (c) {
        case '_':
        case '-':
        case '.':
        case '!':
        case '*':
        case '\'':
        case '(':
        case ')':
        case ' ':
        case '&':
        case '$':
        case '@':
        case '=':
        case ';':
        case ':':
        case '+':
        case ',':
        case '/':
            return true;
        default:
            return false;
    }
}

}  // namespace

// Checks run in order: empty, total length, characters, then each segment between slashes.
std::optional<std::string> name_fault(std::string_view name) {
    if (name.empty()) return "the name is empty";
    if (name.size() > k_max_name_bytes) return "the name is longer than 1024 bytes";
    for (char c : name)
        if (!allowed_char(c)) return "the name holds a character outside the allowed set";
    std::size_t start = 0;
    for (;;) {
        std::size_t end = name.find('/', start);
        std::string_view segment = name.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        // A leading, trailing or doubled slash makes an empty segment: "/a", "a/" and "a//b" are
        // all refused.
        if (segment.empty()) return "the name has an empty segment";
        if (segment == "." || segment == "..") return "the name has a relative segment";
        if (segment.size() > k_max_segment_bytes) return "a segment is longer than 255 bytes";
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return std::nullopt;
}

bool valid_bucket_id(std::string_view id) {
    // Unlike object names, only lower-case letters are allowed.
    if (id.empty() || id.size() > 63) return false;
    auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    if (!alnum(id.front())) return false;
    for (char c : id)
        if (!alnum(c) && c != '-' && c != '_') return false;
    return true;
}

bool owned_by(std::string_view name, std::string_view user_id) {
    // With user_id "u1": "u1/x" passes, "u1/" fails for having nothing after the slash, and
    // "u10/x" fails because the byte after "u1" is not a slash.
    return !user_id.empty() && name.size() > user_id.size() + 1 && name.starts_with(user_id) &&
           name[user_id.size()] == '/';
}

std::optional<ObjectRef> split_route(std::string_view encoded_tail) {
    // The whole tail is decoded before splitting, so an encoded slash in the bucket part splits
    // there like a plain one.
    auto decoded = http::percent_decode(encoded_tail, false);
    if (!decoded) return std::nullopt;
    ObjectRef ref;
    auto slash = decoded->find('/');
    ref.bucket = decoded->substr(0, slash);
    // Without a slash, or with nothing after it, the name stays empty.
    if (slash != std::string::npos) ref.name = decoded->substr(slash + 1);
    if (!valid_bucket_id(ref.bucket)) return std::nullopt;
    return ref;
}

}  // namespace orvanta::storage
