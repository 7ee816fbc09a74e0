// The service's request handler: a plain function from Request to Response (no sockets), which
// applies CORS, checks the API key and bearer token of every request, and dispatches to
// /health, /auth/v1, /rest/v1, /storage/v1, /config.js and the static web root.
#pragma once

#include <memory>

#include "auth/service.hpp"
#include "config/options.hpp"
#include "config/secrets.hpp"
#include "db/catalog.hpp"
#include "db/pool.hpp"
#include "http/message.hpp"
#include "web/static_site.hpp"

namespace orvanta::app {

struct AppContext {
    const config::Options& options;
    const config::Secrets& secrets;
    db::Pool& pool;
    const db::Catalog& catalog;
    auth::AuthService& auth;
    const web::StaticSite* site = nullptr;  // null without --web-root
};

http::Response handle_request(const http::Request& req, AppContext& ctx);

}  // namespace orvanta::app
