// Small helpers shared by the auth endpoints: JSON body parsing with the client's error shape,
// field access, the e-mail and password rules and the one reader of credentials.
#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>

#include "auth/errors.hpp"
#include "http/message.hpp"
#include "util/expected.hpp"

namespace orvanta::auth {

inline Expected<boost::json::object, AuthError> parse_body(const http::Request& req) {
    boost::system::error_code ec;
    auto v = boost::json::parse(
        req.body.empty() ? std::string_view("{}") : std::string_view(req.body), ec);
    if (ec || !v.is_object())
        return unexpected(AuthError{400, "bad_json", "Could not parse request body as JSON"});
    return v.as_object();
}

inline std::string str(const boost::json::object& o, const char* key) {
    auto v = o.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

inline std::string lower_trim(std::string s) {
    auto b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
    return http::lower(s);
}

inline std::string query_value(const std::vector<std::pair<std::string, std::string>>& pairs,
                               const std::string& name) {
    for (const auto& [k, v] : pairs)
        if (k == name) return v;
    return {};
}

inline std::optional<AuthError> check_password(const std::string& password) {
    if (password.size() < 6)
        return AuthError{422, "weak_password", "Password should be at least 6 characters."};
    if (password.size() > 1024)
        return AuthError{422, "weak_password", "Password should be at most 1024 characters."};
    return std::nullopt;
}

bool valid_email(const std::string& email);

struct Credentials {
    std::string email;     // trimmed, lower case, valid
    std::string password;  // empty only where the caller allows it
};

/// Reads `email` and `password` from a body: sign-up and the admin API alike. An empty
/// password passes only when `password_optional` (the admin may make password-less users).
Expected<Credentials, AuthError> read_credentials(const boost::json::object& body,
                                                  bool password_optional);

}  // namespace orvanta::auth
