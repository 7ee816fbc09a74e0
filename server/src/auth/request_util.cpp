// E-mail validation and the credentials reader.
#include "auth/request_util.hpp"

namespace orvanta::auth {

bool valid_email(const std::string& e) {
    auto at = e.find('@');
    // Requires exactly one '@', not in first place, and at most 255 characters in all.
    if (e.size() > 255 || at == std::string::npos || at == 0 ||
        e.find('@', at + 1) != std::string::npos)
        return false;
    auto domain = e.substr(at + 1);
    // The domain needs a dot and at least three characters, with no dot at either end: "b.c"
    // passes, while "bc" and ".bc" fail.
    if (domain.size() < 3 || domain.find('.') == std::string::npos || domain.front() == '.' ||
        domain.back() == '.')
        return false;
    // Spaces, control characters and the listed punctuation are refused anywhere in the address.
    for (unsigned char c : e)
        if (c <= ' ' || c == '<' || c == '>' || c == '"' || c == ',' || c == ';' || c == '\\')
            return false;
    return true;
}

Expected<Credentials, AuthError> read_credentials(const boost::json::object& body,
                                                  bool password_optional) {
    Credentials c{lower_trim(str(body, "email")), str(body, "password")};
    if (!valid_email(c.email))
        return unexpected(AuthError{400, "validation_failed",
                                    "Unable to validate email address: invalid format"});
    // An empty password skips the length rules only when it is optional; a non-empty one is always
    // checked.
    if (!(password_optional && c.password.empty()))
        if (auto e = check_password(c.password)) return unexpected(*e);
    return c;
}

}  // namespace orvanta::auth
