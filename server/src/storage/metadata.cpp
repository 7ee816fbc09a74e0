// Statements on storage.buckets and storage.objects.
#include "storage/metadata.hpp"

namespace orvanta::storage {
namespace json = boost::json;

namespace {

// The column order here must match the indices rows_of reads (0 to 7); a null owner or
// cache_control comes back as "", and the times as the unquoted text of their JSON form.
#define OBJECT_COLUMNS                                                                        \
    "id::text, name, coalesce(owner::text, ''), content_type, size, coalesce(cache_control, " \
    "''), to_json(created_at) #>> '{}', to_json(updated_at) #>> '{}'"

std::vector<ObjectRow> rows_of(const db::PgResult& r) {
    std::vector<ObjectRow> out;
    out.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        ObjectRow row;
        row.id = r.get(i, 0);
        row.name = r.get(i, 1);
        row.owner = r.get(i, 2);
        row.content_type = r.get(i, 3);
        // The size column arrives as text and is parsed back to a 64-bit integer.
        row.size = std::stoll(std::string(r.get(i, 4)));
        row.cache_control = r.get(i, 5);
        row.created_at = r.get(i, 6);
        row.updated_at = r.get(i, 7);
        out.push_back(std::move(row));
    }
    return out;
}

// A database error passes through, no row gives nullopt, and any row after the first is ignored.
Expected<std::optional<ObjectRow>, db::PgError> first_row(Expected<db::PgResult, db::PgError> r) {
    if (!r) return unexpected(r.error());
    auto rows = rows_of(*r);
    if (rows.empty()) return std::optional<ObjectRow>{};
    return std::optional<ObjectRow>{std::move(rows.front())};
}

}  // namespace

json::object file_object(const ObjectRow& row) {
    // A stored cache_control of "60" becomes "max-age=60"; an empty one becomes "max-age=3600".
    std::string cache = "max-age=" + (row.cache_control.empty() ? "3600" : row.cache_control);
    // Size fills both size and contentLength; lastModified here and last_accessed_at below both
    // use updated_at.
    json::object metadata{{"size", row.size},          {"mimetype", row.content_type},
                          {"cacheControl", cache},     {"lastModified", row.updated_at},
                          {"contentLength", row.size}, {"httpStatusCode", 200}};
    return json::object{{"name", row.name},
                        {"id", row.id},
                        {"updated_at", row.updated_at},
                        {"created_at", row.created_at},
                        {"last_accessed_at", row.updated_at},
                        {"metadata", std::move(metadata)}};
}

Expected<std::optional<Bucket>, db::PgError> load_bucket(db::Connection& c, const std::string& id) {
    // A null allowed_mime_types reads as '[]', so the parse below always sees an array and an
    // empty list means any type.
    auto r = c.exec(
        "SELECT id, public, file_size_limit, coalesce(array_to_json(allowed_mime_types)::text, "
        "'[]') FROM storage.buckets WHERE id = $1",
        {id});
    if (!r) return unexpected(r.error());
    if (r->rows() == 0) return std::optional<Bucket>{};
    Bucket b;
    b.id = r->get(0, 0);
    // PostgreSQL's text form of a true boolean is "t".
    b.is_public = r->get(0, 1) == "t";
    // A null limit leaves size_limit empty, meaning no limit.
    if (!r->is_null(0, 2)) b.size_limit = std::stoll(std::string(r->get(0, 2)));
    auto types = json::parse(r->get(0, 3));
    // Entries that are not strings are skipped.
    for (const auto& t : types.as_array())
        if (t.is_string()) b.allowed_types.emplace_back(t.as_string());
    return std::optional<Bucket>{std::move(b)};
}

Expected<std::optional<ObjectRow>, db::PgError> write_object(db::Connection& c, WriteMode mode,
                                                             const ObjectRef& ref,
                                                             const NewObject& obj) {
    // These fill $1 to $6 in every statement below; an empty owner becomes NULL through nullif,
    // and the size travels as text cast to bigint.
    std::vector<db::Param> params{
        ref.bucket,       ref.name, obj.owner, obj.content_type, std::to_string(obj.size),
        obj.cache_control};
    switch (mode) {
        // A name that already exists makes the insert fail with the database error, which is
        // passed back to the caller.
        case WriteMode::create:
            return first_row(
                c.exec("INSERT INTO storage.objects (bucket_id, name, owner, content_type, size, "
                       "cache_control) VALUES ($1, $2, nullif($3, '')::uuid, $4, $5::bigint, $6) "
                       "RETURNING " OBJECT_COLUMNS,
                       params));
        // On an existing (bucket_id, name) the row is updated in place, keeping id and created_at
        // and setting updated_at to now.
        case WriteMode::upsert:
            return first_row(
                c.exec("INSERT INTO storage.objects (bucket_id, name, owner, content_type, size, "
                       "cache_control) VALUES ($1, $2, nullif($3, '')::uuid, $4, $5::bigint, $6) "
                       "ON CONFLICT (bucket_id, name) DO UPDATE SET owner = EXCLUDED.owner, "
                       "content_type = EXCLUDED.content_type, size = EXCLUDED.size, "
                       "cache_control = EXCLUDED.cache_control, updated_at = now() "
                       "RETURNING " OBJECT_COLUMNS,
                       params));
        // Touches only an existing row; when none matches, first_row sees zero rows and gives
        // nullopt.
        case WriteMode::replace:
            return first_row(c.exec(
                "UPDATE storage.objects SET owner = nullif($3, '')::uuid, content_type = $4, "
                "size = $5::bigint, cache_control = $6, updated_at = now() "
                "WHERE bucket_id = $1 AND name = $2 RETURNING " OBJECT_COLUMNS,
                params));
    }
    // Reached only for a mode value outside the enum.
    return std::optional<ObjectRow>{};
}

Expected<std::optional<ObjectRow>, db::PgError> find_object(db::Connection& c,
                                                            const ObjectRef& ref) {
    return first_row(c.exec("SELECT " OBJECT_COLUMNS
                            " FROM storage.objects WHERE bucket_id = $1 AND name = $2",
                            {ref.bucket, ref.name}));
}

Expected<std::vector<ObjectRow>, db::PgError> objects_under(db::Connection& c,
                                                            const std::string& bucket,
                                                            const std::string& prefix) {
    // An empty prefix matches every row of the bucket.
    auto r = c.exec("SELECT " OBJECT_COLUMNS
                    " FROM storage.objects WHERE bucket_id = $1 AND starts_with(name, $2)",
                    {bucket, prefix});
    if (!r) return unexpected(r.error());
    return rows_of(*r);
}

Expected<std::vector<ObjectRow>, db::PgError> delete_objects(
    db::Connection& c, const std::string& bucket, const std::vector<std::string>& names) {
    // All names travel as one JSON array parameter that jsonb_array_elements_text unpacks, so the
    // statement text does not change with the count; a repeated name deletes its row only once.
    json::array list;
    for (const auto& n : names) list.emplace_back(n);
    auto r = c.exec(
        "DELETE FROM storage.objects WHERE bucket_id = $1 AND name IN "
        "(SELECT jsonb_array_elements_text($2::jsonb)) RETURNING " OBJECT_COLUMNS,
        {bucket, json::serialize(list)});
    if (!r) return unexpected(r.error());
    return rows_of(*r);
}

}  // namespace orvanta::storage
