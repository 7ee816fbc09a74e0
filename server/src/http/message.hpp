// Plain request and response values that the request handler works on. The network layer
// (listener.cpp) converts Beast messages to and from these, so handlers never see a socket and
// are tested by calling them directly.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "http/spooled_body.hpp"

namespace orvanta::http {

/// Lower-cases ASCII; header names are stored this way.
std::string lower(std::string_view s);

struct Request {
    std::string method;                          // upper case, e.g. "GET"
    std::string path;                            // percent-encoded path without the query
    std::string query;                           // raw query string without "?"
    std::map<std::string, std::string> headers;  // names lower-cased
    std::string body;                            // empty when the body was spooled
    std::shared_ptr<SpooledBody> spooled;        // set for a body written to a file as it arrived
    std::string peer;                            // remote address, for the access log only

    /// The body's bytes, wherever they are kept.
    std::string_view content() const { return spooled ? spooled->bytes() : body; }

    /// The header's value, or "" when absent.
    std::string header(std::string_view name) const;
    bool has_header(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    void set_header(std::string name, std::string value);
    std::optional<std::string> header(std::string_view name) const;

    static Response json(int status, std::string body);
    static Response text(int status, std::string body);
};

/// Splits a raw query string into decoded (name, value) pairs in order; "+" means space.
/// Returns nullopt on a malformed percent escape.
std::optional<std::vector<std::pair<std::string, std::string>>> parse_query(std::string_view query);

/// Percent-decodes; nullopt on a malformed escape. `plus_as_space` for form encoding.
std::optional<std::string> percent_decode(std::string_view s, bool plus_as_space);

/// Percent-encodes everything outside the unreserved set.
std::string percent_encode(std::string_view s);

}  // namespace orvanta::http
