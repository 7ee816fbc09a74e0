// The file store's request handlers, one per route family, and the steps they share.
#pragma once

#include <optional>

#include "storage/disk.hpp"
#include "storage/errors.hpp"
#include "storage/metadata.hpp"
#include "storage/service.hpp"

namespace orvanta::storage {

/// Whether `who` may write `name`, or read it through an authenticated route.
bool may_touch(const db::Principal& who, std::string_view name);

/// Maps a database failure to the client's error, logging what the client does not see.
StorageError from_pg(const db::PgError& e);

/// Reads the bucket with the service's own connection (bucket settings are not per caller).
Expected<Bucket, StorageError> bucket_of(StorageContext& ctx, const std::string& id);

/// The object's bytes as a response with its media type.
http::Response serve_object(StorageContext& ctx, const ObjectRef& ref, const ObjectRow& row,
                            bool is_public);

std::int64_t now_seconds();

http::Response upload(const http::Request& req, const ObjectRef& ref, const db::Principal& who,
                      StorageContext& ctx, WriteMode mode);
http::Response download(const ObjectRef& ref, const db::Principal& who, StorageContext& ctx);
http::Response public_download(const ObjectRef& ref, StorageContext& ctx);
http::Response create_signed_url(const http::Request& req, const ObjectRef& ref,
                                 const db::Principal& who, StorageContext& ctx);
http::Response signed_download(const http::Request& req, const ObjectRef& ref, StorageContext& ctx);
http::Response list_objects(const http::Request& req, const std::string& bucket,
                            const db::Principal& who, StorageContext& ctx);
http::Response remove_objects(const http::Request& req, const std::string& bucket,
                              const db::Principal& who, StorageContext& ctx);

}  // namespace orvanta::storage
