// The service's request handler: a plain function from Request to Response (no sockets), which
// applies CORS, checks the API key and bearer token of every request, and dispatches to
// /health, /auth/v1, /rest/v1, /storage/v1, /config.js and the static web root.
#pragma once

#include <memory>

#include "api/service.hpp"
#include "auth/service.hpp"
#include "config/options.hpp"
#include "config/secrets.hpp"
#include "db/catalog.hpp"
#include "db/pool.hpp"
#include "http/listener.hpp"
#include "http/message.hpp"
#include "storage/service.hpp"
#include "web/static_site.hpp"

namespace orvanta::app {

/// The services the router dispatches to, each built once at start-up.
struct AppContext {
    const config::Options& options;
    const config::Secrets& secrets;
    db::Pool& pool;
    const db::CatalogStore& catalogs;
    auth::AuthService& auth;
    api::ApiService& api;
    storage::StorageContext& storage;
    const web::StaticSite* site = nullptr;  // null without --web-root
};

/// The largest request body accepted for a target (file uploads and recordings get their own).
std::size_t body_limit(std::string_view target, const config::Options& o);

/// Where a request's handler runs: REST SQL on the query pool, what may take long (password
/// hashing, AI providers, uploads) on the blocking pool, the rest on the connection's loop.
http::RunsOn runs_on(const http::Request& req);

/// The listener's settings for this service: limits, pools and the key check made before a
/// large body is read.
http::ServerSettings server_settings(AppContext& ctx);

http::Response handle_request(const http::Request& req, AppContext& ctx);

}  // namespace orvanta::app
