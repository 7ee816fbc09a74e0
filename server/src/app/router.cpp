// Dispatch, CORS and caller checks for every request.
#include "app/router.hpp"

#include <boost/json.hpp>
#include <chrono>

#include "auth/caller.hpp"
#include "feeds/calendar_feed.hpp"
#include "rest/errors.hpp"
#include "rest/handler.hpp"
#include "storage/disk.hpp"

namespace orvanta::app {
namespace json = boost::json;

namespace {

// Sent as Access-Control-Allow-Headers on preflight answers; a browser refuses to send a
// cross-origin request header that is missing from this list, so a new client header must be added
// here too.
constexpr const char* k_allow_headers =
    "authorization, apikey, x-client-info, content-type, prefer, range, range-unit, accept, "
    "accept-profile, content-profile, x-supabase-api-version, x-upsert, cache-control, x-metadata";
// Response headers a browser script may read on a cross-origin answer, such as the range and row
// count of a REST read.
constexpr const char* k_expose_headers = "content-range, x-total-count, x-supabase-api-version";

std::string origin_of(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    auto slash = url.find('/', scheme + 3);
    return url.substr(0, slash);
}

// An origin passes when it is the app's own scheme, the origin of the public or site URL, or the
// origin of any configured CORS entry; a "*" entry admits every origin.
bool origin_allowed(const std::string& origin, const config::Options& o) {
    if (origin == "orvanta://localhost" || origin == origin_of(o.public_url) ||
        origin == origin_of(o.site_url))
        return true;
    for (const auto& allowed : o.cors_origins)
        if (allowed == "*" || origin == origin_of(allowed)) return true;
    return false;
}

// Echoes the caller's own origin rather than "*", so only allowed origins get CORS headers; Vary:
// Origin keeps caches from serving one origin's answer to another. A request without an Origin
// header gets none.
void add_cors(const http::Request& req, http::Response& res, const config::Options& o) {
    std::string origin = req.header("origin");
    if (origin.empty() || !origin_allowed(origin, o)) return;
    res.set_header("Access-Control-Allow-Origin", origin);
    res.set_header("Vary", "Origin");
    res.set_header("Access-Control-Expose-Headers", k_expose_headers);
}

// True only when s begins with p, since rfind starting at position 0 can match nowhere else.
bool starts_with(std::string_view s, std::string_view p) { return s.rfind(p, 0) == 0; }

/// File uploads and recordings sent for transcription: large bodies, spooled to a file.
bool is_upload(std::string_view target) {
    return starts_with(target, "/storage/v1/object/") || starts_with(target, "/api/ai/transcribe");
}

// Unix time in whole seconds, the unit the token exp claims are compared against.
std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// REST callers get a PostgREST-shaped 401: PGRST303 with the message "JWT expired" for an expired
// token, PGRST301 with the error's own text otherwise, plus a hint when no key was sent. Other
// paths get the auth error shape with no_api_key or bad_jwt.
http::Response caller_error(bool rest, const auth::CallerError& e) {
    if (rest) {
        rest::ApiError err{
            401, e.expired ? "PGRST303" : "PGRST301", e.expired ? "JWT expired" : e.what, {}, {}};
        if (e.missing_key)
            err.hint = "Send the project's anon or service-role key in the apikey header";
        auto r = rest::to_response(err);
        r.set_header("WWW-Authenticate", "Bearer error=\"invalid_token\"");
        return r;
    }
    return auth::error_response({401, e.missing_key ? "no_api_key" : "bad_jwt", e.what});
}

// Serves a script that hands the browser client its settings, embedding the public URL and the
// anon key; no-cache makes the browser revalidate it, so a changed URL or key reaches it.
http::Response config_js(const AppContext& ctx) {
    json::object cfg{{"supabaseUrl", ctx.options.public_url},
                     {"supabaseAnonKey", ctx.secrets.anon_key},
                     {"apiBaseUrl", ctx.options.public_url}};
    http::Response r;
    r.body = "window.__ORVANTA_CONFIG__ = " + json::serialize(cfg) + ";\n";
    r.set_header("Content-Type", "text/javascript; charset=utf-8");
    r.set_header("Cache-Control", "no-cache");
    return r;
}

// The order of checks matters: /health, /api/ and the calendar feed are matched before any key
// check, storage resolves the caller only optionally, REST and auth require one, and whatever is
// left falls to /config.js, the static site and finally 404.
http::Response dispatch(const http::Request& req, AppContext& ctx) {
    std::string_view path = req.path;
    if (path == "/health") return http::Response::json(200, R"({"status":"ok"})");
    if (starts_with(path, "/api/")) return ctx.api.handle(req);
    // Calendar apps subscribe without a session: the secret in the address is the key.
    if (starts_with(path, feeds::k_feed_prefix))
        return feeds::handle_calendar_feed(req, ctx.pool, ctx.secrets.encryption_key);
    if (starts_with(path, "/storage/v1/")) {
        // Public and signed-URL reads need no key, so the caller is resolved but not required.
        auto who = auth::verify_caller(req.header("apikey"), req.header("authorization"),
                                       ctx.secrets.jwt_secret, now_seconds());
        // A failed check travels to the storage handler as an error string instead of ending the
        // request, so public and signed reads can still be served.
        storage::Caller caller = who ? storage::Caller(*who) : unexpected(who.error().what);
        // substr(11) drops "/storage/v1" and keeps the leading slash of the rest, so
        // "/storage/v1/object/x" passes "/object/x".
        return storage::handle_storage(req, path.substr(11), caller, ctx.storage);
    }
    bool is_rest = starts_with(path, "/rest/v1/") || path == "/rest/v1";
    bool is_auth = starts_with(path, "/auth/v1/");
    if (is_rest || is_auth) {
        // An oversized body is refused before any key check, in the protocol's own error shape:
        // PGRST413 for REST, request_too_large for auth.
        if (req.body.size() > ctx.options.body_limit) {
            if (is_rest)
                return rest::to_response({413, "PGRST413", "Request body too large", {}, {}});
            return auth::error_response({413, "request_too_large", "Request body too large"});
        }
        // Both prefixes are nine characters, so sub is what follows "/rest/v1/" or "/auth/v1/",
        // e.g. "token"; a bare "/rest/v1" (eight characters) gives an empty sub instead of reading
        // past the end.
        std::string_view sub = is_rest ? (path.size() > 9 ? path.substr(9) : "") : path.substr(9);
        // The confirmation link is opened from a mail program, which sends no key.
        if (is_auth && (sub == "verify" || sub == "health") && req.method == "GET") {
            // These two GET routes run with a fixed anonymous principal and skip the key check
            // entirely.
            return ctx.auth.handle(req, sub, db::Principal{"anon", "{}", "", ""});
        }
        auto who = auth::verify_caller(req.header("apikey"), req.header("authorization"),
                                       ctx.secrets.jwt_secret, now_seconds());
        if (!who) return caller_error(is_rest, who.error());
        if (is_auth) return ctx.auth.handle(req, sub, *who);
        // The REST handler gets the pool, the catalogs and the encryption key bundled together for
        // this request.
        rest::RestContext rc{ctx.pool, ctx.catalogs, ctx.secrets.encryption_key};
        return rest::handle_rest(req, sub, *who, rc);
    }
    // /config.js is only served when a web root is set; without one the path falls through to 404.
    if (path == "/config.js" && ctx.site) return config_js(ctx);
    if (ctx.site)
        if (auto r = ctx.site->serve(req)) return std::move(*r);
    return http::Response::json(404, R"({"message":"Not found"})");
}

}  // namespace

// Upload targets get the larger of the two limits, so a configured upload limit below body_limit
// never makes uploads stricter than other requests; e.g. upload 100 MB and body 1 MB gives 100 MB.
std::size_t body_limit(std::string_view target, const config::Options& o) {
    return is_upload(target) ? std::max(o.upload_limit, o.body_limit) : o.body_limit;
}

http::RunsOn runs_on(const http::Request& req) {
    std::string_view path = req.path;
    // Password hashing, AI providers and uploads may take long: their own pool, so they never
    // queue ahead of the quick requests' SQL.
    if (starts_with(path, "/api/") || starts_with(path, "/auth/v1/") ||
        starts_with(path, "/storage/v1/"))
        return http::RunsOn::blocking;
    // Matches "/rest/v1" with or without a trailing slash, as dispatch does.
    if (starts_with(path, "/rest/v1")) return http::RunsOn::queries;
    // Health, calendar feeds, /config.js and static files stay on the connection's loop.
    return http::RunsOn::loop;
}

// A nullopt answer lets the request go on. Paths under /auth/v1/ get the auth error shape, and
// every other path gets the REST one.
std::optional<http::Response> admit(const http::Request& req, const AppContext& ctx) {
    auto who = auth::verify_caller(req.header("apikey"), req.header("authorization"),
                                   ctx.secrets.jwt_secret, now_seconds());
    if (who) return std::nullopt;
    return caller_error(!starts_with(req.path, "/auth/v1/"), who.error());
}

http::ServerSettings server_settings(AppContext& ctx) {
    const config::Options& o = ctx.options;
    http::ServerSettings s;
    // These lambdas hold references to ctx and its options, so ctx must outlive the returned
    // settings and any listener that uses them.
    s.body_limit = [&o](std::string_view target) { return body_limit(target, o); };
    s.runs_on = runs_on;
    s.admit = [&ctx](const http::Request& req) { return admit(req, ctx); };
    // Upload bodies (many megabytes) go to the store's own temporary folder, on the objects'
    // filesystem, so a stored file is renamed into place rather than copied.
    s.spool_dir = [scratch = storage::DiskStore(ctx.storage.root).scratch_folder()](
                      std::string_view target) -> std::optional<std::filesystem::path> {
        if (is_upload(target)) return scratch;
        return std::nullopt;
    };
    s.limits = {o.max_connections, o.max_connections_per_client, o.body_budget};
    s.idle_timeout = std::chrono::seconds(o.idle_timeout_seconds);
    return s;
}

http::Response handle_request(const http::Request& req, AppContext& ctx) {
    // Preflight requests are answered with 204 before dispatch and without a key check, since
    // browsers send them without credentials. A disallowed origin still gets 204 but no CORS
    // headers, which makes the browser block the real request.
    if (req.method == "OPTIONS") {
        http::Response res;
        res.status = 204;
        std::string origin = req.header("origin");
        if (!origin.empty() && origin_allowed(origin, ctx.options)) {
            res.set_header("Access-Control-Allow-Origin", origin);
            res.set_header("Vary", "Origin");
            res.set_header("Access-Control-Allow-Methods",
                           "GET, POST, PUT, PATCH, DELETE, OPTIONS, HEAD");
            res.set_header("Access-Control-Allow-Headers", k_allow_headers);
            // Lets the browser reuse this preflight answer for 86400 seconds, one day.
            res.set_header("Access-Control-Max-Age", "86400");
        }
        return res;
    }
    http::Response res = dispatch(req, ctx);
    // CORS headers are added after dispatch so every answer, errors and 404 included, carries
    // them.
    add_cors(req, res, ctx.options);
    return res;
}

}  // namespace orvanta::app
