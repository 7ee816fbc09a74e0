// Per-data-folder secrets: the JWT signing secret, the API keys signed with it and the
// encryption key for data at rest. Created at random on first use, kept in DATA/secrets.json
// with mode 0600 (owned by the user running the service), never logged.
#pragma once

#include <string>

#include "util/expected.hpp"

namespace orvanta::config {

struct Secrets {
    std::string jwt_secret;        // raw bytes (64 random)
    std::string encryption_key;    // 64 hex digits, handed to SQL per transaction
    std::string anon_key;          // HS256 JWT, role anon
    std::string service_role_key;  // HS256 JWT, role service_role
};

/// Creates DATA (mode 0700 unless it exists) and its secrets if missing, then reads them.
Expected<Secrets, std::string> load_or_create_secrets(const std::string& data_dir);

}  // namespace orvanta::config
