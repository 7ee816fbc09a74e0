// Command-line and environment parsing for orvanta-server.
#include "config/options.hpp"

#include <charconv>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>

namespace orvanta::config {
namespace {

// Splits on commas and trims spaces and tabs from each item, dropping blank items: " a, ,b " gives
// {"a", "b"}, and an empty string gives an empty list, which the --db-schemas check relies on.
std::vector<std::string> split_list(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) {
        auto b = item.find_first_not_of(" \t");
        auto e = item.find_last_not_of(" \t");
        // When b is found, e is found too, so the length e - b + 1 is at least one.
        if (b != std::string::npos) out.push_back(item.substr(b, e - b + 1));
    }
    return out;
}

// Splits at the last colon so that an IPv6 host keeps its own colons: "[::1]:8080" gives port text
// "8080" and host "[::1]", which is then unbracketed to "::1". A colon at position 0 means an
// empty host and is refused.
bool parse_listen(const std::string& value, Options& o) {
    auto colon = value.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    unsigned port = 0;
    auto port_text = value.substr(colon + 1);
    auto [p, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    // The port must fill the whole text after the colon and stay within 65535, so "", "80x" and
    // "70000" all fail. Options is written only after this check, so a refused value leaves the
    // defaults in place.
    if (ec != std::errc() || p != port_text.data() + port_text.size() || port > 65535) return false;
    o.listen_host = value.substr(0, colon);
    // A host longer than two characters that starts with '[' loses its first and last characters,
    // which takes the brackets off an IPv6 literal.
    if (o.listen_host.size() > 2 && o.listen_host.front() == '[')
        o.listen_host = o.listen_host.substr(1, o.listen_host.size() - 2);
    o.listen_port = static_cast<unsigned short>(port);
    return true;
}

// Succeeds only when from_chars consumes the whole string, so "12abc" and " 12" fail. A leading
// '+' is refused, '-' is refused for unsigned types, and a value outside the type's range reports
// an error.
template <typename T>
bool parse_number(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

}  // namespace

// Help text only; nothing is parsed from it, so a flag added to the table in parse_options needs
// its line here as well.
std::string usage() {
    return "usage: orvanta-server [keys] --data-dir DIR [--listen HOST:PORT] [--database-url URL]\n"
           "       [--db-schemas SCHEMA,...] [--public-url URL] [--site-url URL] [--redirect-allow "
           "URL,...]\n"
           "       [--cors-origin ORIGIN,...] [--web-root DIR] [--body-limit BYTES]\n"
           "       [--upload-limit BYTES] [--jwt-expiry SECONDS] [--threads N]\n"
           "       [--smtp-url smtp://HOST:PORT] [--smtp-user USER] [--smtp-from ADDRESS]\n"
           "       [--smtp-ca-file FILE]\n"
           "       [--max-connections N] [--max-client-connections N] [--body-budget BYTES]\n"
           "       [--idle-timeout SECONDS]\n"
           "       [--auth-rate-window SECONDS] [--auth-address-limit N] [--auth-client-limit N]\n"
           "       [--password-hash-slots N] [--recent-sign-in SECONDS]\n"
           "--db-schemas: the schemas REST requests may name in Accept-Profile or\n"
           "Content-Profile (default public); the first is used when a request names none.\n"
           "--redirect-allow: origins with an optional path prefix a confirmation link may return\n"
           "to, besides --site-url (never the service's own /auth/v1, /rest/v1, /storage/v1,\n"
           "/realtime/v1). --auth-address-limit: sign-ins, sign-ups and mails per e-mail address\n"
           "and window (default 10 per 300 s); --auth-client-limit: requests per client address\n"
           "and auth endpoint and window (default 300); --recent-sign-in: how old a sign-in may "
           "be\n"
           "for a password change without the current password (default 300). SMTP with a user\n"
           "requires TLS; --smtp-ca-file: PEM certificates to check the SMTP server's against\n"
           "instead of the system's.\n"
           "Environment: ORVANTA_DATA_DIR, ORVANTA_LISTEN, ORVANTA_DATABASE_URL, "
           "ORVANTA_DB_SCHEMAS,\nORVANTA_PUBLIC_URL, "
           "ORVANTA_SITE_URL, ORVANTA_REDIRECT_ALLOW, ORVANTA_CORS_ORIGINS, ORVANTA_WEB_ROOT,\n"
           "ORVANTA_BODY_LIMIT, ORVANTA_UPLOAD_LIMIT, ORVANTA_SMTP_URL, ORVANTA_SMTP_USER, "
           "ORVANTA_SMTP_PASSWORD,\n"
           "ORVANTA_SMTP_FROM, ORVANTA_SMTP_CA_FILE, ORVANTA_MAX_CONNECTIONS,\n"
           "ORVANTA_MAX_CLIENT_CONNECTIONS, ORVANTA_BODY_BUDGET, ORVANTA_IDLE_TIMEOUT,\n"
           "ORVANTA_AUTH_RATE_WINDOW, ORVANTA_AUTH_ADDRESS_LIMIT, ORVANTA_AUTH_CLIENT_LIMIT,\n"
           "ORVANTA_PASSWORD_HASH_SLOTS, ORVANTA_RECENT_SIGN_IN.\n"
           "Limits: --max-connections caps open connections (default 1000, keep it under the\n"
           "open-file limit), --max-client-connections those from one address (default 128),\n"
           "--body-budget the request bodies held in memory at once (default 128 MiB). Over a\n"
           "limit the service answers 503 with Retry-After. --idle-timeout closes a connection "
           "silent for that long\n"
           "(default 60); a body still arriving keeps its connection open.\n";
}

// Reads flags first, then fills each flag not given from its environment variable through
// getenv_fn, then converts and checks the values one by one, returning the first problem as the
// error string. An error of "help" means --help or -h was seen.
Expected<Options, std::string> parse_options(const std::vector<std::string>& args,
                                             const char* (*getenv_fn)(const char*)) {
    // Flag name -> environment variable; flags win over the environment.
    static const std::map<std::string, std::string> known = {
        {"--data-dir", "ORVANTA_DATA_DIR"},
        {"--listen", "ORVANTA_LISTEN"},
        {"--database-url", "ORVANTA_DATABASE_URL"},
        {"--db-schemas", "ORVANTA_DB_SCHEMAS"},
        {"--public-url", "ORVANTA_PUBLIC_URL"},
        {"--site-url", "ORVANTA_SITE_URL"},
        {"--redirect-allow", "ORVANTA_REDIRECT_ALLOW"},
        {"--cors-origin", "ORVANTA_CORS_ORIGINS"},
        {"--web-root", "ORVANTA_WEB_ROOT"},
        {"--body-limit", "ORVANTA_BODY_LIMIT"},
        {"--jwt-expiry", "ORVANTA_JWT_EXPIRY"},
        {"--threads", "ORVANTA_THREADS"},
        {"--smtp-url", "ORVANTA_SMTP_URL"},
        {"--smtp-user", "ORVANTA_SMTP_USER"},
        {"--smtp-from", "ORVANTA_SMTP_FROM"},
        {"--smtp-ca-file", "ORVANTA_SMTP_CA_FILE"},
        {"--upload-limit", "ORVANTA_UPLOAD_LIMIT"},
        {"--max-connections", "ORVANTA_MAX_CONNECTIONS"},
        {"--max-client-connections", "ORVANTA_MAX_CLIENT_CONNECTIONS"},
        {"--body-budget", "ORVANTA_BODY_BUDGET"},
        {"--idle-timeout", "ORVANTA_IDLE_TIMEOUT"},
        {"--auth-rate-window", "ORVANTA_AUTH_RATE_WINDOW"},
        {"--auth-address-limit", "ORVANTA_AUTH_ADDRESS_LIMIT"},
        {"--auth-client-limit", "ORVANTA_AUTH_CLIENT_LIMIT"},
        {"--password-hash-slots", "ORVANTA_PASSWORD_HASH_SLOTS"},
        {"--recent-sign-in", "ORVANTA_RECENT_SIGN_IN"},
    };
    std::map<std::string, std::string> values;
    Options o;
    std::size_t i = 0;
    // An optional leading subcommand: "keys" sets the command, and "serve" is skipped because it
    // is already the default. Any other first argument is parsed as a flag.
    if (!args.empty() && args[0] == "keys") {
        o.command = "keys";
        i = 1;
    } else if (!args.empty() && (args[0] == "serve")) {
        i = 1;
    }
    for (; i < args.size(); ++i) {
        std::string name = args[i], value;
        // Checked on each argument before that argument is parsed, so --help wins over later
        // errors but not over earlier ones. An argument consumed as a flag's value is never
        // checked here.
        if (name == "--help" || name == "-h") return unexpected(std::string("help"));
        // Both "--name=value" and "--name value" are accepted. With '=' the value may be empty; in
        // the separate form the next argument is taken even if it starts with "--".
        auto eq = name.find('=');
        if (eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        } else {
            // Checked before the next argument is taken, so an unknown word is reported as itself
            // rather than swallowing its neighbour as a value.
            if (!known.count(name)) return unexpected("unknown option: " + name);
            if (i + 1 >= args.size()) return unexpected("missing value for " + name);
            value = args[++i];
        }
        if (!known.count(name)) return unexpected("unknown option: " + name);
        // A repeated flag keeps its last value.
        values[name] = value;
    }
    for (const auto& [flag, env] : known) {
        if (values.count(flag)) continue;
        // Only unset flags are filled, and an empty variable counts as unset, so a command-line
        // flag always wins over the environment.
        if (const char* v = getenv_fn(env.c_str()); v && *v) values[flag] = v;
    }
    // The password has no flag and is taken from the environment as it is, empty included.
    if (const char* v = getenv_fn("ORVANTA_SMTP_PASSWORD")) o.smtp.password = v;

    // Returns null when a flag came from neither source. The pointer stays valid because values is
    // not changed after this point.
    auto get = [&](const char* flag) -> const std::string* {
        auto it = values.find(flag);
        return it == values.end() ? nullptr : &it->second;
    };
    if (auto v = get("--data-dir")) o.data_dir = *v;
    // Required from either source; an empty "--data-dir=" counts as missing.
    if (o.data_dir.empty()) return unexpected(std::string("--data-dir is required"));
    if (auto v = get("--listen"); v && !parse_listen(*v, o))
        return unexpected("--listen wants HOST:PORT, got " + *v);
    if (auto v = get("--database-url")) o.database_url = *v;
    if (auto v = get("--db-schemas")) {
        o.db_schemas = split_list(*v);
        if (o.db_schemas.empty())
            return unexpected("--db-schemas wants one or more schema names, got " + *v);
    }
    if (auto v = get("--public-url")) o.public_url = *v;
    if (o.public_url.empty()) {
        bool v6 = o.listen_host.find(':') != std::string::npos;
        o.public_url = "http://" + (v6 ? "[" + o.listen_host + "]" : o.listen_host) + ":" +
                       std::to_string(o.listen_port);
    }
    while (!o.public_url.empty() && o.public_url.back() == '/') o.public_url.pop_back();
    if (auto v = get("--site-url")) o.site_url = *v;
    // Falls back to the trimmed public URL; a site URL that was given is kept unchanged.
    if (o.site_url.empty()) o.site_url = o.public_url;
    if (auto v = get("--redirect-allow")) o.redirect_allow = split_list(*v);
    if (auto v = get("--cors-origin")) o.cors_origins = split_list(*v);
    if (auto v = get("--web-root")) o.web_root = *v;
    // Zero is refused for both byte limits.
    if (auto v = get("--body-limit"); v && (!parse_number(*v, o.body_limit) || o.body_limit == 0))
        return unexpected("--body-limit wants a positive byte count, got " + *v);
    if (auto v = get("--upload-limit");
        v && (!parse_number(*v, o.upload_limit) || o.upload_limit == 0))
        return unexpected("--upload-limit wants a positive byte count, got " + *v);
    // Values under 30 seconds are refused.
    if (auto v = get("--jwt-expiry");
        v && (!parse_number(*v, o.jwt_expiry_seconds) || o.jwt_expiry_seconds < 30))
        return unexpected("--jwt-expiry wants at least 30 seconds, got " + *v);
    // Zero is kept and means the default; negative numbers are refused.
    if (auto v = get("--threads"); v && (!parse_number(*v, o.threads) || o.threads < 0))
        return unexpected("--threads wants a number, got " + *v);
    // The three size_t limits share one check: each must parse whole and be above zero. The first
    // one that fails, in this order, is reported.
    for (auto [flag, out] : {std::pair{"--max-connections", &o.max_connections},
                             std::pair{"--max-client-connections", &o.max_connections_per_client},
                             std::pair{"--body-budget", &o.body_budget}})
        if (auto v = get(flag); v && (!parse_number(*v, *out) || *out == 0))
            return unexpected(std::string(flag) + " wants a positive number, got " + *v);
    // Values under 1 second are refused.
    if (auto v = get("--idle-timeout");
        v && (!parse_number(*v, o.idle_timeout_seconds) || o.idle_timeout_seconds < 1))
        return unexpected("--idle-timeout wants a positive number of seconds, got " + *v);
    // Returns a message when the flag fails to parse or falls below least. parse_number may
    // already have written the field by then, which has no effect because any message ends the
    // parse.
    auto positive = [&](const char* flag, int& out, int least) -> std::optional<std::string> {
        if (auto v = get(flag); v && (!parse_number(*v, out) || out < least))
            return std::string(flag) + " wants a number of at least " + std::to_string(least) +
                   ", got " + *v;
        return std::nullopt;
    };
    AuthLimits& limits = o.auth_limits;
    // The braced list runs all five checks left to right before the loop starts, so every field is
    // parsed and the first failure in list order is returned. Only --password-hash-slots accepts
    // 0.
    for (auto e : {positive("--auth-rate-window", limits.window_seconds, 1),
                   positive("--auth-address-limit", limits.per_address, 1),
                   positive("--auth-client-limit", limits.per_client, 1),
                   positive("--password-hash-slots", limits.hash_slots, 0),
                   positive("--recent-sign-in", limits.recent_sign_in_seconds, 1)})
        if (e) return unexpected(*e);
    // SMTP values are copied without any checks.
    if (auto v = get("--smtp-url")) o.smtp.url = *v;
    if (auto v = get("--smtp-user")) o.smtp.user = *v;
    if (auto v = get("--smtp-from")) o.smtp.from = *v;
    if (auto v = get("--smtp-ca-file")) o.smtp.ca_file = *v;
    return o;
}

}  // namespace orvanta::config
