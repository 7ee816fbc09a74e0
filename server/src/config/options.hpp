// Settings of one service process, read from command-line flags with environment fallbacks
// (flag > ORVANTA_* variable > default). Parsing is pure so it is tested without a process.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "util/expected.hpp"

namespace orvanta::config {

struct SmtpSettings {
    std::string url;  // smtp://host:587 or smtps://host:465; empty = write mail files
    std::string user;
    std::string password;  // from ORVANTA_SMTP_PASSWORD only, never a flag (it would show in ps)
    std::string from = "Orvanta <no-reply@localhost>";
    std::string ca_file;  // certificates the server's is checked against; empty = the system's
};

/// Attempts on the auth endpoints, counted in the database so that instances sharing it agree.
struct AuthLimits {
    int window_seconds = 300;
    // Sign-ins, sign-ups and mails per e-mail address and window: slows guessing one account's
    // password and flooding one mailbox.
    int per_address = 10;
    // Requests per client address, endpoint and window: slows guessing across many accounts.
    int per_client = 300;
    // Password hashes (Argon2id, 64 MiB each) running at once; 0 = half the cores, at least 2.
    int hash_slots = 0;
    // A password change without the current password needs a sign-in this recent.
    int recent_sign_in_seconds = 300;
};

struct Options {
    std::string command = "serve";  // "serve" or "keys"
    std::string data_dir;
    std::string listen_host = "127.0.0.1";
    unsigned short listen_port = 54321;
    std::string database_url;  // empty = run the managed cluster in the data folder
    std::string public_url;    // the service's own address; default http://<listen>
    std::string site_url;      // where confirmation links land by default; also allowed
    // Further addresses a confirmation link may return to: origin and path prefix each. The
    // service's own /auth/v1, /rest/v1, /storage/v1 and /realtime/v1 paths never qualify.
    std::vector<std::string> redirect_allow;
    std::vector<std::string> cors_origins;  // web origins besides orvanta://localhost
    std::string web_root;
    std::size_t body_limit = 8 * 1024 * 1024;
    // Bodies sent to the file store: above its largest bucket limit (25 MiB) plus the form's
    // own bytes, so the bucket decides and answers.
    std::size_t upload_limit = 26 * 1024 * 1024;
    // What is let in at once (http/admission): open connections overall and per remote address,
    // and bytes of request bodies held in memory across connections.
    std::size_t max_connections = 1000;
    std::size_t max_connections_per_client = 128;
    std::size_t body_budget = 128 * 1024 * 1024;
    int idle_timeout_seconds = 60;  // between two pieces of traffic on one connection
    int jwt_expiry_seconds = 3600;
    int threads = 0;  // 0 = chosen from the core count
    AuthLimits auth_limits;
    SmtpSettings smtp;
    // Schemas the REST protocol exposes; the first answers requests that name none.
    std::vector<std::string> db_schemas{"public"};
};

/// Parses argv (without argv[0]); `getenv` is injected for tests.
Expected<Options, std::string> parse_options(const std::vector<std::string>& args,
                                             const char* (*getenv_fn)(const char*));

std::string usage();

}  // namespace orvanta::config
