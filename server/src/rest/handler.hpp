// The REST protocol (/rest/v1) end to end: request -> plan -> sql -> response, one transaction
// per request with the caller's role and claims. A plain function of its inputs; the network
// layer is elsewhere.
#pragma once

#include <string>

#include "db/catalog.hpp"
#include "db/pool.hpp"
#include "db/request_tx.hpp"
#include "http/message.hpp"

namespace orvanta::rest {

struct RestContext {
    db::Pool& pool;
    const db::CatalogStore& catalogs;
    const std::string& encryption_key;
};

/// `subpath` is what follows "/rest/v1/".
http::Response handle_rest(const http::Request& req, std::string_view subpath,
                           const db::Principal& who, RestContext& ctx);

}  // namespace orvanta::rest
