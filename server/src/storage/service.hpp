// /storage/v1: the file store the storage client speaks to. Uploads, downloads (authenticated,
// public-bucket and signed-URL forms), signed URLs, listing and removal. A caller other than the
// service role may only touch names inside the folder named after its user id; bytes live under
// the data folder, metadata and row-level security in PostgreSQL.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "db/pool.hpp"
#include "db/request_tx.hpp"
#include "http/message.hpp"
#include "util/expected.hpp"

namespace orvanta::storage {

struct StorageContext {
    db::Pool& pool;
    const std::string& jwt_secret;
    const std::string& encryption_key;
    std::filesystem::path root;  // <data folder>/storage
};

/// The caller as the router identified it, or why it could not be.
using Caller = Expected<db::Principal, std::string>;

/// `sub` is the path after "/storage/v1" (e.g. "/object/voice-notes/u/a.webm").
http::Response handle_storage(const http::Request& req, std::string_view sub, const Caller& caller,
                              StorageContext& ctx);

}  // namespace orvanta::storage
