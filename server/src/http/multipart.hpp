// Reading a multipart/form-data upload body (RFC 7578) without copying it: the parts are views
// into the request body. Browsers and the storage client send a file as one part with a file name
// and its own media type, next to small text fields (a file store's "cacheControl", a language).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::http {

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

/// The first part named `name`, or null.
const FormPart* find_part(const std::vector<FormPart>& parts, std::string_view name);

}  // namespace orvanta::http
