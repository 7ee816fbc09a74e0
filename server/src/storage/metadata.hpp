// The file store's rows in PostgreSQL: storage.buckets (limits and allowed media types) and
// storage.objects (one row per object: owner, media type, size, times). Statements run on the
// connection they are given, so reads and writes of a caller go through its own request
// transaction and its row-level security.
#pragma once

#include <boost/json.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.hpp"
#include "storage/object_name.hpp"

namespace orvanta::storage {

struct Bucket {
    std::string id;
    bool is_public = false;
    std::optional<std::int64_t> size_limit;
    std::vector<std::string> allowed_types;  // empty = any; entries like "audio/*"
};

struct ObjectRow {
    std::string id, name, owner, content_type, cache_control, created_at, updated_at;
    std::int64_t size = 0;
};

/// The shape the storage client's list() and remove() answers carry.
boost::json::object file_object(const ObjectRow& row);

enum class WriteMode { create, upsert, replace };

struct NewObject {
    std::string owner;  // "" for the service role
    std::string content_type;
    std::int64_t size = 0;
    std::string cache_control;
};

Expected<std::optional<Bucket>, db::PgError> load_bucket(db::Connection& c, const std::string& id);

/// The written row; nullopt when `replace` found no row.
Expected<std::optional<ObjectRow>, db::PgError> write_object(db::Connection& c, WriteMode mode,
                                                             const ObjectRef& ref,
                                                             const NewObject& obj);

Expected<std::optional<ObjectRow>, db::PgError> find_object(db::Connection& c,
                                                            const ObjectRef& ref);

/// Every row of `bucket` whose name starts with `prefix`.
Expected<std::vector<ObjectRow>, db::PgError> objects_under(db::Connection& c,
                                                            const std::string& bucket,
                                                            const std::string& prefix);

/// Deletes the rows of `names` the caller may delete and returns them.
Expected<std::vector<ObjectRow>, db::PgError> delete_objects(db::Connection& c,
                                                             const std::string& bucket,
                                                             const std::vector<std::string>& names);

}  // namespace orvanta::storage
