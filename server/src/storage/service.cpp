// Routing of /storage/v1 requests and the steps the handlers share.
#include "storage/service.hpp"

#include <spdlog/spdlog.h>

#include <chrono>

#include "storage/handlers.hpp"
#include "storage/media_type.hpp"

namespace orvanta::storage {

namespace {

// True when p is a prefix of s; substr clamps its length, so an s shorter than p yields a shorter
// string that compares unequal.
bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// One 404 body for every route or method the router below does not handle.
http::Response not_available() {
    return error_response({404, "not_found", "This storage operation is not available"});
}

}  // namespace

// The service role may touch any name. The authenticated role may touch only names that owned_by
// accepts for its user id. Any other role, such as anon, is refused whatever the name.
bool may_touch(const db::Principal& who, std::string_view name) {
    if (who.role == "service_role") return true;
    return who.role == "authenticated" && owned_by(name, who.user_id);
}

// Maps PostgreSQL SQLSTATE codes: 23505 (unique violation) is a duplicate, 42501 (insufficient
// privilege) is forbidden, and 23503 (foreign key violation) means the bucket row is missing. Any
// other code is logged here with its message, and the client gets only the generic internal error.
StorageError from_pg(const db::PgError& e) {
    if (e.sqlstate == "23505") return duplicate();
    if (e.sqlstate == "42501") return forbidden();
    if (e.sqlstate == "23503") return bucket_not_found();
    spdlog::error("storage: database error {}: {}", e.sqlstate, e.message);
    return internal_error();
}

// A pool failure and a query failure both go through from_pg. A query that succeeds but returns no
// row (an empty inner optional) becomes bucket_not_found.
Expected<Bucket, StorageError> bucket_of(StorageContext& ctx, const std::string& id) {
    auto lease = ctx.pool.acquire();
    if (!lease) return unexpected(from_pg(lease.error()));
    auto b = load_bucket(**lease, id);
    if (!b) return unexpected(from_pg(b.error()));
    if (!*b) return unexpected(bucket_not_found());
    return std::move(**b);
}

// Reads the whole file into memory before the response is built, so a missing file becomes a 404
// rather than a partial response.
http::Response serve_object(StorageContext& ctx, const ObjectRef& ref, const ObjectRow& row,
                            bool is_public) {
    auto bytes = DiskStore(ctx.root).read(ref);
    if (!bytes) {
        // A row without its file: the upload's rename never happened or the file was lost.
        spdlog::warn("storage: {}/{} has a row but no readable file (errno {})", ref.bucket,
                     ref.name, bytes.error());
        return error_response(not_found());
    }
    http::Response r;
    r.body = std::move(*bytes);
    // An empty cache_control falls back to one hour: a public row with "" gives "public,
    // max-age=3600", and a private row with "60" gives "private, max-age=60".
    std::string age = row.cache_control.empty() ? "3600" : row.cache_control;
    r.set_header("Cache-Control", (is_public ? "public, max-age=" : "private, max-age=") + age);
    r.set_header("Last-Modified", row.updated_at);
    // The ETag joins the row id and byte size in quotes; id "abc" with size 512 gives "abc-512" in
    // double quotes.
    r.set_header("ETag", "\"" + row.id + "-" + std::to_string(row.size) + "\"");
    set_file_headers(r, row.content_type, ref.name);
    return r;
}

// Unix time in whole seconds; the sub-second part is truncated by duration_cast.
std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Route order matters: the header-free read forms come before the caller check, and POST sign/ and
// list/ are matched before the generic POST upload, which would otherwise take "sign" or "list" as
// a bucket name.
http::Response handle_storage(const http::Request& req, std::string_view sub, const Caller& caller,
                              StorageContext& ctx) {
    if (!starts_with(sub, "/object/")) return not_available();
    // 8 is the length of "/object/".
    std::string_view rest = sub.substr(8);
    // HEAD is routed exactly like GET.
    bool reading = req.method == "GET" || req.method == "HEAD";

    // The two forms a browser may open without headers: public buckets and signed URLs.
    if (reading && (starts_with(rest, "public/") || starts_with(rest, "sign/"))) {
        bool is_public = starts_with(rest, "public/");
        // 7 and 5 are the lengths of "public/" and "sign/"; "public/avatars/u/a.png" is split from
        // "avatars/u/a.png".
        auto ref = split_route(rest.substr(is_public ? 7 : 5));
        if (!ref) return error_response(not_found());
        // The name is checked before any store access, because these routes run without an
        // identified caller.
        if (auto fault = name_fault(ref->name)) return error_response(invalid_key(*fault));
        return is_public ? public_download(*ref, ctx) : signed_download(req, *ref, ctx);
    }

    // Every route below needs an identified caller, and the 401 carries the router's reason.
    if (!caller) return error_response({401, "Unauthorized", caller.error()});
    const db::Principal& who = *caller;

    if (req.method == "POST" && starts_with(rest, "list/")) {
        auto ref = split_route(rest.substr(5));
        // Listing takes a bucket alone; a trailing name is refused as bucket_not_found.
        if (!ref || !ref->name.empty()) return error_response(bucket_not_found());
        return list_objects(req, ref->bucket, who, ctx);
    }
    if (req.method == "POST" && starts_with(rest, "sign/")) {
        auto ref = split_route(rest.substr(5));
        if (!ref) return error_response(bucket_not_found());
        // A signed URL needs an object name; a bare bucket gets the generic 404.
        if (ref->name.empty()) return not_available();
        return create_signed_url(req, *ref, who, ctx);
    }
    // 14 is the length of "authenticated/". The prefix is stripped only for reads; for other
    // methods it stays part of the route.
    if (reading && starts_with(rest, "authenticated/")) rest.remove_prefix(14);
    auto ref = split_route(rest);
    if (!ref) return error_response(bucket_not_found());
    // DELETE of a bare bucket is a batch removal. DELETE with a name matches nothing below and
    // ends at not_available.
    if (req.method == "DELETE" && ref->name.empty())
        return remove_objects(req, ref->bucket, who, ctx);
    if (reading) return download(*ref, who, ctx);
    if (req.method == "POST") {
        // The header is lowered first, so "True" also means upsert; any other value, or no header,
        // means create.
        bool upsert = http::lower(req.header("x-upsert")) == "true";
        return upload(req, *ref, who, ctx, upsert ? WriteMode::upsert : WriteMode::create);
    }
    // PUT always replaces.
    if (req.method == "PUT") return upload(req, *ref, who, ctx, WriteMode::replace);
    return not_available();
}

}  // namespace orvanta::storage
