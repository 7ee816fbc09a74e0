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
};

struct Options {
    std::string command = "serve";  // "serve" or "keys"
    std::string data_dir;
    std::string listen_host = "127.0.0.1";
    unsigned short listen_port = 54321;
    std::string database_url;  // empty = run the managed cluster in the data folder
    std::string public_url;    // the service's own address; default http://<listen>
    std::string site_url;      // where confirmation links land when no redirect is allowed
    std::vector<std::string> redirect_allow;  // allowed redirect_to prefixes
    std::vector<std::string> cors_origins;    // web origins besides orvanta://localhost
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
    SmtpSettings smtp;
};

/// Parses argv (without argv[0]); `getenv` is injected for tests.
Expected<Options, std::string> parse_options(const std::vector<std::string>& args,
                                             const char* (*getenv_fn)(const char*));

std::string usage();

}  // namespace orvanta::config
