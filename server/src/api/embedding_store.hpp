// The database side of embeddings and semantic search, as named SQL statements: the queue
// (claimed in batches with FOR UPDATE SKIP LOCKED so concurrent workers never share an item),
// the stored vectors (loaded in PostgreSQL's binary array format), search cache and logs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/vector_cache.hpp"
#include "db/connection.hpp"

namespace orvanta::api::sql {

/// A queue item stuck in "processing" this long (its worker died) is taken again.
inline constexpr int k_stale_processing_minutes = 10;
/// Items failing this many times are left "failed" until queued again.
inline constexpr int k_max_embedding_attempts = 3;

struct QueueItem {
    std::string id, resource_type, resource_id;
};

/// The ids of the items of one resource type as a uuid[] literal. The ids were read from the
/// database as uuids, so they need no quoting.
template <class Item>
std::string uuid_array(const std::vector<Item>& items, std::string_view type,
                       std::string Item::*id) {
    std::string out = "{";
    for (const auto& item : items) {
        if (item.resource_type != type) continue;
        if (out.size() > 1) out += ',';
        out += item.*id;
    }
    return out + "}";
}

/// Queues one of the user's live resources; false when it is not theirs or not there.
Expected<bool, db::PgError> enqueue(db::Connection& c, const std::string& user,
                                    const std::string& type, const std::string& resource_id);
/// Queues every live resource without a current embedding of `model`; the number queued.
Expected<long, db::PgError> enqueue_all(db::Connection& c, const std::string& user,
                                        const std::string& model);
/// Claims up to `limit` pending items (optionally only one resource) and marks them processing.
Expected<std::vector<QueueItem>, db::PgError> claim(db::Connection& c, const std::string& user,
                                                    int limit,
                                                    const std::optional<QueueItem>& only);

struct ResourceText {
    std::string resource_type, resource_id, text, stored_hash;
};
/// The text to embed of each live claimed resource, with the hash of its current embedding.
Expected<std::vector<ResourceText>, db::PgError> texts(db::Connection& c, const std::string& user,
                                                       const std::vector<QueueItem>& items,
                                                       const std::string& model);
Expected<bool, db::PgError> store_embedding(db::Connection& c, const std::string& user,
                                            const ResourceText& r, const std::string& model,
                                            const std::vector<float>& vector,
                                            const std::string& hash);
Expected<bool, db::PgError> mark_done(db::Connection& c, const std::string& queue_id);
Expected<bool, db::PgError> mark_failed(db::Connection& c, const std::string& queue_id,
                                        const std::string& why);
/// Drops the queue item and any embedding of a resource that is gone or deleted.
Expected<bool, db::PgError> forget(db::Connection& c, const std::string& user,
                                   const QueueItem& item);
Expected<bool, db::PgError> clear_search_cache(db::Connection& c, const std::string& user);

Expected<long, db::PgError> pending_count(db::Connection& c, const std::string& user);

struct EmbeddingStats {
    long total_notes = 0, notes_with = 0, total_tasks = 0, tasks_with = 0, pending = 0;
};
Expected<EmbeddingStats, db::PgError> stats(db::Connection& c, const std::string& user,
                                            const std::string& model);

/// The user's embedding version (0 before their first embedding), as the vector cache keys it.
Expected<std::int64_t, db::PgError> embedding_version(db::Connection& c, const std::string& user);
/// Every vector of the user for `model`, split by resource type, with the version read first.
Expected<UserVectors, db::PgError> load_vectors(db::Connection& c, const std::string& user,
                                                const std::string& model);

/// PostgreSQL array text of a vector, e.g. {0.1,-0.2}.
std::string array_literal(const std::vector<float>& v);

}  // namespace orvanta::api::sql
