// Uploads: the object's bytes from a multipart form (what the client sends for a Blob) or from
// the raw body, checked against the bucket's size limit and media types, written to a temporary
// file (a raw body spooled as it arrived is that file already, and is moved rather than copied)
// and renamed into place inside the transaction that writes the row. The row's unique key
// decides between two uploads of one name, so "no overwrite" holds under concurrency.
#include <spdlog/spdlog.h>

#include "http/multipart.hpp"
#include "storage/handlers.hpp"
#include "storage/media_type.hpp"

namespace orvanta::storage {

namespace {

struct Payload {
    std::string_view bytes;
    std::string content_type;
    std::string cache_control;  // seconds, as text
    bool whole_body = false;    // the bytes are the request's whole body
};

/// The seconds of "3600" or "max-age=3600"; "" when the text holds no such number.
std::string cache_seconds(std::string_view text) {
    if (auto eq = text.find("max-age="); eq != std::string_view::npos) text.remove_prefix(eq + 8);
    std::string digits;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        digits.push_back(c);
    }
    return digits.size() > 9 ? "" : digits;
}

Expected<Payload, StorageError> payload_of(const http::Request& req) {
    std::string content_type = req.header("content-type");
    auto boundary = http::form_boundary(content_type);
    if (!boundary)
        return Payload{req.content(), content_type, cache_seconds(req.header("cache-control")),
                       true};
    auto parts = http::parse_form(req.content(), *boundary);
    if (!parts) return unexpected(bad_request("The multipart body is malformed"));
    Payload p;
    const http::FormPart* file = nullptr;
    for (const auto& part : *parts) {
        if (part.name == "cacheControl") p.cache_control = cache_seconds(part.bytes);
        if (!file && (part.file_name || part.name.empty())) file = &part;
    }
    if (!file) return unexpected(bad_request("The form holds no file"));
    p.bytes = file->bytes;
    p.content_type = file->content_type.empty() ? "application/octet-stream" : file->content_type;
    return p;
}

bool type_allowed(const Bucket& b, const std::string& type) {
    if (b.allowed_types.empty()) return true;
    for (const auto& allowed : b.allowed_types) {
        std::string a = http::lower(allowed);
        if (a.ends_with("/*") ? type.starts_with(a.substr(0, a.size() - 1)) : type == a)
            return true;
    }
    return false;
}

}  // namespace

http::Response upload(const http::Request& req, const ObjectRef& ref, const db::Principal& who,
                      StorageContext& ctx, WriteMode mode) {
    if (auto fault = name_fault(ref.name)) return error_response(invalid_key(*fault));
    if (!may_touch(who, ref.name)) return error_response(forbidden());
    auto bucket = bucket_of(ctx, ref.bucket);
    if (!bucket) return error_response(bucket.error());
    auto payload = payload_of(req);
    if (!payload) return error_response(payload.error());
    if (bucket->size_limit &&
        static_cast<std::int64_t>(payload->bytes.size()) > *bucket->size_limit)
        return error_response(
            {413, "Payload too large", "The object exceeded the maximum allowed size"});
    std::string type = canonical_media_type(payload->content_type);
    if (type.empty() || !type_allowed(*bucket, type.substr(0, type.find(';'))))
        return error_response(
            {415, "invalid_mime_type",
             "mime type " + (type.empty() ? "(invalid)" : type) + " is not supported"});

    DiskStore disk(ctx.root);
    auto temp = payload->whole_body && req.spooled ? disk.take_temp(*req.spooled)
                                                   : disk.write_temp(payload->bytes);
    if (!temp) {
        spdlog::error("storage: {}", temp.error());
        return error_response(internal_error());
    }
    NewObject obj{who.role == "service_role" ? "" : who.user_id, type,
                  static_cast<std::int64_t>(payload->bytes.size()), payload->cache_control};
    FileChange change(disk);
    std::optional<StorageError> refused;
    ObjectRow row;
    auto written = db::in_request_tx<bool>(
        ctx.pool, who, ctx.encryption_key,
        [&](db::Connection& c) -> Expected<std::pair<bool, db::TxEnd>, db::PgError> {
            auto r = write_object(c, mode, ref, obj);
            if (!r) return unexpected(r.error());
            if (!*r) {
                refused = not_found();
                return std::pair{false, db::TxEnd::rollback};
            }
            row = std::move(**r);
            // The row is held by this transaction until it ends, so no other upload of the
            // name can rename its file in between.
            switch (change.place(*temp, disk.object_path(ref))) {
                case PlaceError::none:
                    return std::pair{true, db::TxEnd::commit};
                case PlaceError::conflict:
                    refused = invalid_key("the name collides with an existing folder or object");
                    break;
                case PlaceError::io:
                    refused = internal_error();
                    break;
            }
            return std::pair{false, db::TxEnd::rollback};
        });
    if (!written) return error_response(from_pg(written.error()));
    if (refused) return error_response(*refused);
    change.keep();
    boost::json::object body{{"Id", row.id}, {"Key", ref.bucket + "/" + ref.name}};
    return http::Response::json(200, boost::json::serialize(body));
}

}  // namespace orvanta::storage
