// Listing a folder (its objects and the sub-folders their names imply) and removing objects.
// Both see only the rows the caller's row-level security lets it see.
#include <spdlog/spdlog.h>

#include <algorithm>
#include <map>

#include "storage/handlers.hpp"

namespace orvanta::storage {
namespace json = boost::json;

namespace {

// Caps how many entries one list answer holds; a larger requested "limit" is cut down to this.
constexpr std::size_t k_max_list = 1000;
// Caps how many names one remove request may carry; the error text quotes the same 1000.
constexpr std::size_t k_max_remove = 1000;

// One direct child of the listed folder; for a folder, `name` is the bare segment without its
// trailing slash.
struct Entry {
    std::string name;
    const ObjectRow* row = nullptr;  // null for a folder
};

// A missing key, a non-number, a negative number or a value that does not convert to a 64-bit
// integer all give `fallback`, so a bad field quietly takes its default.
std::size_t size_field(const json::object& o, std::string_view key, std::size_t fallback) {
    auto v = o.if_contains(key);
    if (!v || !v->is_number()) return fallback;
    boost::system::error_code ec;
    auto n = v->to_number<std::int64_t>(ec);
    return ec || n < 0 ? fallback : static_cast<std::size_t>(n);
}

// Absent and non-string values both come back as "", so callers cannot tell them from an empty
// string.
std::string string_field(const json::object& o, std::string_view key) {
    auto v = o.if_contains(key);
    return v && v->is_string() ? std::string(v->as_string()) : std::string();
}

}  // namespace

http::Response list_objects(const http::Request& req, const std::string& bucket,
                            const db::Principal& who, StorageContext& ctx) {
    boost::system::error_code ec;
    // An empty body stands for {}, so a bare list request gets every default.
    auto parsed = json::parse(req.content().empty() ? "{}" : req.content(), ec);
    if (ec || !parsed.is_object())
        return error_response(bad_request("The body must be a JSON object"));
    const auto& body = parsed.as_object();
    std::string prefix = string_field(body, "prefix");
    // A trailing slash is added so "photos" lists "photos/..." but not "photos2/...", and so that
    // cutting prefix.size() bytes off each row leaves exactly its path inside the folder.
    if (!prefix.empty() && prefix.back() != '/') prefix.push_back('/');
    std::string search = http::lower(string_field(body, "search"));
    // Defaults: 100 entries from offset 0; offset has no upper bound and only skips entries.
    std::size_t limit = std::min(size_field(body, "limit", 100), k_max_list);
    std::size_t offset = size_field(body, "offset", 0);
    // Any column other than "name" and "created_at" sorts files by updated_at, and any order other
    // than "desc" is ascending.
    std::string column = "name", order = "asc";
    if (auto sort = body.if_contains("sortBy"); sort && sort->is_object()) {
        if (auto c = string_field(sort->as_object(), "column"); !c.empty()) column = c;
        if (auto o = string_field(sort->as_object(), "order"); !o.empty()) order = http::lower(o);
    }

    // The bucket is only checked here, so a missing bucket gets its own error rather than an empty
    // list.
    if (auto b = bucket_of(ctx, bucket); !b) return error_response(b.error());
    std::vector<ObjectRow> rows;
    // Rows are read in the caller's request transaction, so only rows its row-level security shows
    // are listed.
    auto r = db::in_request_tx<bool>(
        ctx.pool, who, ctx.encryption_key,
        [&](db::Connection& c) -> Expected<std::pair<bool, db::TxEnd>, db::PgError> {
            auto found = objects_under(c, bucket, prefix);
            if (!found) return unexpected(found.error());
            rows = std::move(*found);
            return std::pair{true, db::TxEnd::commit};
        });
    if (!r) return error_response(from_pg(r.error()));

    // Direct children of the prefix: objects, and folders named once however many they hold.
    std::map<std::string, Entry> children;
    for (const auto& row : rows) {
        // With prefix "a/", row "a/b/c.png" gives rest "b/c.png" and name "b" (a folder), while
        // "a/d.txt" gives name "d.txt" (a file).
        std::string rest = row.name.substr(prefix.size());
        auto slash = rest.find('/');
        std::string name = rest.substr(0, slash);
        if (!search.empty() && !http::lower(name).starts_with(search)) continue;
        // The folder key carries a trailing slash, so a folder "b" and a file "b" stay separate
        // entries, and every object under one folder collapses into a single entry.
        Entry& e = children[name + (slash == std::string::npos ? "" : "/")];
        e.name = name;
        // The pointer is into `rows`, which is not touched again while entries are in use.
        if (slash == std::string::npos) e.row = &row;
    }
    std::vector<Entry> entries;
    for (auto& [key, e] : children) entries.push_back(e);
    // Folders have no times, so they sort by name even when a time column is chosen; times are
    // compared as text.
    auto key_of = [&](const Entry& e) -> std::string {
        if (!e.row || column == "name") return e.name;
        return column == "created_at" ? e.row->created_at : e.row->updated_at;
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        auto ka = key_of(a), kb = key_of(b);
        // Equal keys fall back to ascending name whatever the order, so the result is stable
        // between calls.
        if (ka == kb) return a.name < b.name;
        return order == "desc" ? ka > kb : ka < kb;
    });

    json::array out;
    // Offset and limit apply after sorting; an offset past the end gives an empty array.
    for (std::size_t i = offset; i < entries.size() && out.size() < limit; ++i) {
        const Entry& e = entries[i];
        if (e.row) {
            json::object o = file_object(*e.row);
            // file_object carries the full object name; the listing shows only the segment under
            // the prefix.
            o["name"] = e.name;
            out.push_back(std::move(o));
        } else {
            // Folders carry the same keys as files, with null values.
            out.push_back(json::object{{"name", e.name},
                                       {"id", nullptr},
                                       {"updated_at", nullptr},
                                       {"created_at", nullptr},
                                       {"last_accessed_at", nullptr},
                                       {"metadata", nullptr}});
        }
    }
    return http::Response::json(200, json::serialize(out));
}

http::Response remove_objects(const http::Request& req, const std::string& bucket,
                              const db::Principal& who, StorageContext& ctx) {
    boost::system::error_code ec;
    // Unlike listing, an empty body fails to parse and is refused.
    auto parsed = json::parse(req.content(), ec);
    const json::value* prefixes =
        !ec && parsed.is_object() ? parsed.as_object().if_contains("prefixes") : nullptr;
    if (!prefixes || !prefixes->is_array() || prefixes->as_array().size() > k_max_remove)
        return error_response(bad_request("prefixes must be a list of at most 1000 names"));
    std::vector<std::string> names;
    for (const auto& p : prefixes->as_array()) {
        // A single non-string or faulty name refuses the whole request before anything is deleted.
        if (!p.is_string()) return error_response(bad_request("prefixes must hold names"));
        std::string name(p.as_string());
        if (auto fault = name_fault(name)) return error_response(invalid_key(*fault));
        // Names outside the caller's folder are not its to remove; like rows its policies hide,
        // they are left out of the answer.
        if (may_touch(who, name)) names.push_back(std::move(name));
    }
    if (auto b = bucket_of(ctx, bucket); !b) return error_response(b.error());

    DiskStore disk(ctx.root);
    FileChange change(disk);
    std::vector<ObjectRow> removed;
    auto r = db::in_request_tx<bool>(
        ctx.pool, who, ctx.encryption_key,
        [&](db::Connection& c) -> Expected<std::pair<bool, db::TxEnd>, db::PgError> {
            // When every name was filtered out, nothing is deleted and the answer is an empty
            // array.
            if (names.empty()) return std::pair{true, db::TxEnd::commit};
            // Only rows that existed and that the caller's policies let it delete come back; the
            // rest are silently left out.
            auto gone = delete_objects(c, bucket, names);
            if (!gone) return unexpected(gone.error());
            removed = std::move(*gone);
            // Set aside while the rows are still locked, so a new upload of a name cannot
            // place its file before this one is out of the way.
            for (const auto& row : removed) change.remove(disk.object_path({bucket, row.name}));
            return std::pair{true, db::TxEnd::commit};
        });
    if (!r) return error_response(from_pg(r.error()));
    // Reached only when the transaction succeeded; an error return above skips keep().
    change.keep();
    json::array out;
    for (const auto& row : removed) {
        json::object o = file_object(row);
        // The remove answer adds bucket_id and owner to the listing shape.
        o["bucket_id"] = bucket;
        o["owner"] = row.owner;
        out.push_back(std::move(o));
    }
    return http::Response::json(200, json::serialize(out));
}

}  // namespace orvanta::storage
