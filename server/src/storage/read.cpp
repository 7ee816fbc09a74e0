// Reading objects: the authenticated download (row-level security decides, and a name outside
// the caller's folder is answered as absent), public buckets without credentials, and signed
// URLs, whose token is an HS256 JWT naming one object and an expiry.
#include <spdlog/spdlog.h>

#include "auth/jwt.hpp"
#include "storage/handlers.hpp"

namespace orvanta::storage {
namespace json = boost::json;

namespace {

// Ten years: enough for any link a user keeps, small enough to stay far from overflow.
constexpr std::int64_t k_max_expiry_seconds = 10LL * 365 * 24 * 3600;

/// The row as the caller sees it through its own transaction.
Expected<std::optional<ObjectRow>, StorageError> visible_row(StorageContext& ctx,
                                                             const db::Principal& who,
                                                             const ObjectRef& ref) {
    std::optional<ObjectRow> row;
    auto r = db::in_request_tx<bool>(
        ctx.pool, who, ctx.encryption_key,
        [&](db::Connection& c) -> Expected<std::pair<bool, db::TxEnd>, db::PgError> {
            auto found = find_object(c, ref);
            if (!found) return unexpected(found.error());
            row = std::move(*found);
            return std::pair{true, db::TxEnd::commit};
        });
    if (!r) return unexpected(from_pg(r.error()));
    return row;
}

/// The row read with the service's own connection, for callers already allowed by other means.
Expected<std::optional<ObjectRow>, StorageError> any_row(StorageContext& ctx,
                                                         const ObjectRef& ref) {
    auto lease = ctx.pool.acquire();
    if (!lease) return unexpected(from_pg(lease.error()));
    auto found = find_object(**lease, ref);
    if (!found) return unexpected(from_pg(found.error()));
    return std::move(*found);
}

std::string object_key(const ObjectRef& ref) { return ref.bucket + "/" + ref.name; }

}  // namespace

http::Response download(const ObjectRef& ref, const db::Principal& who, StorageContext& ctx) {
    if (auto fault = name_fault(ref.name)) return error_response(invalid_key(*fault));
    if (!may_touch(who, ref.name)) return error_response(not_found());
    auto row = visible_row(ctx, who, ref);
    if (!row) return error_response(row.error());
    if (!*row) return error_response(not_found());
    return serve_object(ctx, ref, **row, false);
}

http::Response public_download(const ObjectRef& ref, StorageContext& ctx) {
    // A private bucket answers exactly like a missing object, so its names cannot be probed.
    auto bucket = bucket_of(ctx, ref.bucket);
    if (!bucket || !bucket->is_public) return error_response(not_found());
    auto row = any_row(ctx, ref);
    if (!row) return error_response(row.error());
    if (!*row) return error_response(not_found());
    return serve_object(ctx, ref, **row, true);
}

http::Response create_signed_url(const http::Request& req, const ObjectRef& ref,
                                 const db::Principal& who, StorageContext& ctx) {
    if (auto fault = name_fault(ref.name)) return error_response(invalid_key(*fault));
    boost::system::error_code ec;
    auto body = json::parse(req.content(), ec);
    const json::value* expires =
        body.is_object() ? body.as_object().if_contains("expiresIn") : nullptr;
    if (ec || !expires || !expires->is_number())
        return error_response(bad_request("expiresIn must be a number of seconds"));
    double seconds = expires->to_number<double>(ec);
    if (ec || seconds < 1 || seconds > static_cast<double>(k_max_expiry_seconds))
        return error_response(bad_request("expiresIn must be between 1 second and 10 years"));
    if (!may_touch(who, ref.name)) return error_response(not_found());
    auto row = visible_row(ctx, who, ref);
    if (!row) return error_response(row.error());
    if (!*row) return error_response(not_found());
    std::int64_t now = now_seconds();
    json::object claims{
        {"url", object_key(ref)}, {"iat", now}, {"exp", now + static_cast<std::int64_t>(seconds)}};
    std::string token = auth::sign_jwt(claims, ctx.jwt_secret);
    json::object out{{"signedURL", "/object/sign/" + object_key(ref) + "?token=" + token}};
    return http::Response::json(200, json::serialize(out));
}

http::Response signed_download(const http::Request& req, const ObjectRef& ref,
                               StorageContext& ctx) {
    std::string token;
    if (auto query = http::parse_query(req.query))
        for (const auto& [name, value] : *query)
            if (name == "token") token = value;
    if (token.empty()) return error_response(bad_request("Missing token"));
    auto claims = auth::verify_jwt(token, ctx.jwt_secret, now_seconds());
    if (!claims) {
        bool expired = claims.error() == auth::JwtError::expired;
        return error_response({400, "InvalidJWT", expired ? "jwt expired" : "invalid signature"});
    }
    // Only a token made for this very object: access tokens carry no "url" claim.
    auto url = claims->if_contains("url");
    if (!url || !url->is_string() || url->as_string() != object_key(ref) ||
        !claims->contains("exp"))
        return error_response({400, "InvalidSignature", "The token does not match this object"});
    auto row = any_row(ctx, ref);
    if (!row) return error_response(row.error());
    if (!*row) return error_response(not_found());
    return serve_object(ctx, ref, **row, false);
}

}  // namespace orvanta::storage
