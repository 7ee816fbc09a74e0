// Reading a multipart/form-data upload body (RFC 7578) without copying it: the parts are views
// into the request body. The storage client sends the file as one part with a file name and its
// own media type, next to small text fields such as "cacheControl".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::storage {

struct FormPart {
    std::string name;
    std::optional<std::string> file_name;  // set for file parts
    std::string content_type;              // "" when the part has none
    std::string_view bytes;
};

/// The boundary of a multipart/form-data Content-Type, or nullopt for any other type.
std::optional<std::string> form_boundary(std::string_view content_type);

/// All parts of `body`, or nullopt when it is not a well-formed multipart body.
std::optional<std::vector<FormPart>> parse_form(std::string_view body, std::string_view boundary);

}  // namespace orvanta::storage
