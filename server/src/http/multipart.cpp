// multipart/form-data parsing.
#include "http/multipart.hpp"

#include <algorithm>
#include <functional>

#include "http/message.hpp"

namespace orvanta::http {

namespace {

// Trims only spaces and tabs.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

/// The value of parameter `key` in a header value such as `form-data; name="a"; filename="b"`.
std::optional<std::string> header_param(std::string_view value, std::string_view key) {
    // Scanning starts after the first ';', so a leading token such as "form-data" is never taken
    // as a parameter. Names are lower-cased before comparison, so callers pass `key` in lower
    // case. For example, `form-data; Name="a\"b"` with key "name" gives a"b.
    auto skip_space = [&](std::size_t i) {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
        return i;
    };
    std::size_t i = value.find(';');
    while (i != std::string_view::npos) {
        i = skip_space(i + 1);
        std::size_t eq = value.find('=', i);
        // A parameter without '=' ends the whole scan with nullopt, even when the wanted key comes
        // later.
        if (eq == std::string_view::npos) return std::nullopt;
        std::string name = lower(trim(value.substr(i, eq - i)));
        i = skip_space(eq + 1);
        std::string param;
        if (i < value.size() && value[i] == '"') {
            // Inside quotes, a backslash makes the next character literal. An unclosed quote takes
            // the rest of the value.
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                param.push_back(value[i]);
            }
            // Anything between the closing quote and the next ';' is ignored.
            i = value.find(';', i);
        } else {
            std::size_t end = value.find(';', i);
            param =
                std::string(trim(value.substr(i, end == std::string_view::npos ? end : end - i)));
            i = end;
        }
        // The first parameter with a matching name wins.
        if (name == key) return param;
    }
    return std::nullopt;
}

// A part is header lines up to the first blank line, then its content. `bytes` is a view into the
// same buffer, so that buffer must outlive the FormPart.
std::optional<FormPart> parse_part(std::string_view part) {
    std::size_t head_end = part.find("\r\n\r\n");
    if (head_end == std::string_view::npos) return std::nullopt;
    FormPart out;
    out.bytes = part.substr(head_end + 4);
    std::string_view head = part.substr(0, head_end);
    bool disposition = false;
    while (!head.empty()) {
        std::size_t eol = head.find("\r\n");
        std::string_view line = head.substr(0, eol);
        head = eol == std::string_view::npos ? std::string_view{} : head.substr(eol + 2);
        std::size_t colon = line.find(':');
        // A header line without a colon rejects the part, and with it the whole form.
        if (colon == std::string_view::npos) return std::nullopt;
        std::string field = lower(trim(line.substr(0, colon)));
        std::string_view value = trim(line.substr(colon + 1));
        if (field == "content-disposition") {
            // The disposition type is compared case-insensitively, so "Form-Data" is accepted. A
            // missing name parameter rejects the part.
            if (lower(value.substr(0, 9)) != "form-data") return std::nullopt;
            auto name = header_param(value, "name");
            if (!name) return std::nullopt;
            out.name = *name;
            // A missing filename leaves file_name empty, which marks a plain text field.
            out.file_name = header_param(value, "filename");
            disposition = true;
        } else if (field == "content-type") {
            out.content_type = std::string(value);
        }
    }
    // A part with no Content-Disposition header is rejected.
    if (!disposition) return std::nullopt;
    return out;
}

}  // namespace

// The media type before the first ';' is compared case-insensitively. An empty boundary, or one
// longer than 200 characters, is rejected, which keeps the delimiter short.
std::optional<std::string> form_boundary(std::string_view content_type) {
    std::size_t semi = content_type.find(';');
    if (lower(trim(content_type.substr(0, semi))) != "multipart/form-data") return std::nullopt;
    auto boundary = header_param(content_type, "boundary");
    if (!boundary || boundary->empty() || boundary->size() > 200) return std::nullopt;
    return boundary;
}

// The body must begin directly with "--" plus the boundary, with no preamble. Each part ends at
// the next "\r\n--" plus the boundary, so the line break before a delimiter never belongs to the
// part's bytes. With boundary "x", the body "--x\r\nContent-Disposition: form-data;
// name=\"a\"\r\n\r\n1\r\n--x--" yields one part "a" with bytes "1".
std::optional<std::vector<FormPart>> parse_form(std::string_view body, std::string_view boundary) {
    std::string delimiter = "\r\n--" + std::string(boundary);
    // The searcher is built once and reused for every part.
    std::boyer_moore_horspool_searcher search(delimiter.begin(), delimiter.end());
    // The first delimiter may open the body without the line break before it.
    std::string_view first(delimiter);
    first.remove_prefix(2);
    if (!body.starts_with(first)) return std::nullopt;
    std::size_t pos = first.size();
    std::vector<FormPart> parts;
    for (;;) {
        std::string_view rest = body.substr(pos);
        // A delimiter followed by "--" closes the body, and anything after it is ignored. The list
        // returned may be empty.
        if (rest.starts_with("--")) return parts;  // closing delimiter
        if (!rest.starts_with("\r\n")) return std::nullopt;
        // Part content begins after the CRLF that follows the delimiter.
        auto start = body.begin() + static_cast<std::ptrdiff_t>(pos + 2);
        auto found = std::search(start, body.end(), search);
        if (found == body.end()) return std::nullopt;
        auto part = parse_part(std::string_view(start, found));
        if (!part) return std::nullopt;
        parts.push_back(std::move(*part));
        // pos now points right after the delimiter, at the "--" or CRLF checked at the top of the
        // loop.
        pos = static_cast<std::size_t>(found - body.begin()) + delimiter.size();
    }
}

// The returned pointer is valid only while `parts` is unchanged.
const FormPart* find_part(const std::vector<FormPart>& parts, std::string_view name) {
    auto it =
        std::find_if(parts.begin(), parts.end(), [&](const FormPart& p) { return p.name == name; });
    return it == parts.end() ? nullptr : &*it;
}

}  // namespace orvanta::http
