// Where a confirmation link may send the browser, with the tokens it carries: an explicit
// allow-list of origins with path prefixes (the site URL and --redirect-allow). Addresses are
// compared after normalisation, as a browser would resolve them, so dot segments and encoded
// characters cannot walk out of an allowed prefix. The service's own protocol paths never
// qualify: their answers (e.g. a stored file) would receive the tokens.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvanta::auth {

class RedirectPolicy {
  public:
    /// `allowed`: absolute URLs (origin and optional path prefix); `public_url`: the service's
    /// own address, whose protocol paths are refused whatever the list says.
    RedirectPolicy(const std::vector<std::string>& allowed, const std::string& public_url);

    /// The normalised address when it is allowed, nullopt otherwise.
    std::optional<std::string> check(const std::string& requested) const;

  private:
    struct Prefix {
        std::string origin;  // scheme://host[:port], lower case
        std::string path;    // without a trailing "/"; "" admits every path
    };
    std::vector<Prefix> m_allowed;
    std::string m_public_origin;
    std::string m_public_path;
};

}  // namespace orvanta::auth
