// SQL of the embedding queue, the stored vectors and the search tables.
#include "api/embedding_store.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <cstring>

namespace orvanta::api::sql {
namespace {

// Rows are inserted only when the resource is a live task or note of this user, so zero rows
// affected means either not theirs or not there, or a conflict whose update was blocked. On
// conflict, an existing row for the same resource goes back to pending with attempts cleared, but
// only when it belongs to the same user and is not processing; a processing row is left to the
// worker that holds it.
constexpr const char* k_enqueue = R"(
INSERT INTO public.embedding_queue (user_id, resource_type, resource_id)
SELECT $1::uuid, $2, $3::uuid
 WHERE ($2 = 'task' AND EXISTS (SELECT 1 FROM public.tasks t
                                 WHERE t.id = $3::uuid AND t.user_id = $1::uuid AND t.deleted_at IS NULL))
    OR ($2 = 'note' AND EXISTS (SELECT 1 FROM public.notes n
                                 WHERE n.id = $3::uuid AND n.user_id = $1::uuid AND n.deleted_at IS NULL))
ON CONFLICT (resource_type, resource_id) DO UPDATE
   SET status = 'pending', attempts = 0, last_error = NULL
 WHERE embedding_queue.user_id = EXCLUDED.user_id AND embedding_queue.status <> 'processing')";

// Picks live tasks and notes with no embedding of model $2 at least as new as the resource itself.
// A conflicting row is reset only when completed or failed; pending or processing rows stay as
// they are and add nothing to the affected count, so the count is rows inserted plus rows reset.
constexpr const char* k_enqueue_all = R"(
WITH wanted AS (
  SELECT 'task'::text AS resource_type, t.id AS resource_id FROM public.tasks t
   WHERE t.user_id = $1::uuid AND t.deleted_at IS NULL
     AND NOT EXISTS (SELECT 1 FROM public.embeddings e WHERE e.resource_type = 'task'
                        AND e.resource_id = t.id AND e.model = $2 AND e.updated_at >= t.updated_at)
  UNION ALL
  SELECT 'note', n.id FROM public.notes n
   WHERE n.user_id = $1::uuid AND n.deleted_at IS NULL
     AND NOT EXISTS (SELECT 1 FROM public.embeddings e WHERE e.resource_type = 'note'
                        AND e.resource_id = n.id AND e.model = $2 AND e.updated_at >= n.updated_at))
INSERT INTO public.embedding_queue (user_id, resource_type, resource_id)
SELECT $1::uuid, resource_type, resource_id FROM wanted
ON CONFLICT (resource_type, resource_id) DO UPDATE
   SET status = 'pending', attempts = 0, last_error = NULL
 WHERE embedding_queue.user_id = EXCLUDED.user_id
   AND embedding_queue.status IN ('completed', 'failed'))";

// The inner select takes up to $2 rows, oldest first: pending ones, or processing ones whose
// updated_at is more than $3 minutes old. SKIP LOCKED makes concurrent claimers pass over rows
// another transaction has locked. A null $4 means any resource; otherwise only one type and id.
// Each claim raises attempts, which k_mark_failed later compares with the cap.
constexpr const char* k_claim = R"(
UPDATE public.embedding_queue q
   SET status = 'processing', attempts = q.attempts + 1
 WHERE q.id IN (
   SELECT id FROM public.embedding_queue
    WHERE user_id = $1::uuid
      AND (status = 'pending'
           OR (status = 'processing' AND updated_at < now() - make_interval(mins => $3::integer)))
      AND ($4::text IS NULL OR (resource_type = $4 AND resource_id = $5::uuid))
    ORDER BY created_at
    LIMIT $2::integer
    FOR UPDATE SKIP LOCKED)
RETURNING q.id::text, q.resource_type, q.resource_id::text)";

// Reads the decrypted views, so the text is the plain title and body joined by a newline, with
// nulls as empty. $2 holds task ids and $3 note ids; a deleted or missing resource yields no row.
// The fourth column is the hash of the stored embedding for model $4, or null when there is none.
constexpr const char* k_texts = R"(
SELECT 'task', t.id::text, coalesce(t.title, '') || E'\n' || coalesce(t.description, ''),
       (SELECT e.content_hash FROM public.embeddings e
         WHERE e.resource_type = 'task' AND e.resource_id = t.id AND e.model = $4)
  FROM public.tasks_decrypted t
 WHERE t.user_id = $1::uuid AND t.id = ANY($2::uuid[]) AND t.deleted_at IS NULL
UNION ALL
SELECT 'note', n.id::text, coalesce(n.title, '') || E'\n' || coalesce(n.content, ''),
       (SELECT e.content_hash FROM public.embeddings e
         WHERE e.resource_type = 'note' AND e.resource_id = n.id AND e.model = $4)
  FROM public.notes_decrypted n
 WHERE n.user_id = $1::uuid AND n.id = ANY($3::uuid[]) AND n.deleted_at IS NULL)";

// One embedding per resource whatever its model, so embedding with a new model replaces the old
// vector. The WHERE leaves a conflicting row of another user untouched.
constexpr const char* k_store_embedding = R"(
INSERT INTO public.embeddings (user_id, resource_type, resource_id, model, dimensions, embedding, content_hash)
VALUES ($1::uuid, $2, $3::uuid, $4, $5::integer, $6::real[], $7)
ON CONFLICT (resource_type, resource_id) DO UPDATE
   SET model = EXCLUDED.model, dimensions = EXCLUDED.dimensions, embedding = EXCLUDED.embedding,
       content_hash = EXCLUDED.content_hash
 WHERE embeddings.user_id = EXCLUDED.user_id)";

constexpr const char* k_mark_done = R"(
UPDATE public.embedding_queue SET status = 'completed', processed_at = now(), last_error = NULL
 WHERE id = $1::uuid)";

// Attempts were already raised by the claim, so with a cap of 3 the third failed claim ends in
// failed, while the first two go back to pending and get claimed again.
constexpr const char* k_mark_failed = R"(
UPDATE public.embedding_queue
   SET status = CASE WHEN attempts >= $3::integer THEN 'failed' ELSE 'pending' END, last_error = $2
 WHERE id = $1::uuid)";

constexpr const char* k_forget_queue = "DELETE FROM public.embedding_queue WHERE id = $1::uuid";
constexpr const char* k_forget_embedding = R"(
DELETE FROM public.embeddings WHERE user_id = $1::uuid AND resource_type = $2 AND resource_id = $3::uuid)";

// Search results are cached per user; they are dropped once new vectors are stored.
constexpr const char* k_clear_search_cache =
    "DELETE FROM public.semantic_search_cache WHERE user_id = $1::uuid";

// Items being processed still count as waiting.
constexpr const char* k_pending = R"(
SELECT count(*) FROM public.embedding_queue
 WHERE user_id = $1::uuid AND status IN ('pending', 'processing'))";

// One row of five counts; the with-embedding counts only see embeddings of the current model $2.
constexpr const char* k_stats = R"(
SELECT (SELECT count(*) FROM public.notes n WHERE n.user_id = $1::uuid AND n.deleted_at IS NULL),
       (SELECT count(*) FROM public.notes n WHERE n.user_id = $1::uuid AND n.deleted_at IS NULL
           AND EXISTS (SELECT 1 FROM public.embeddings e WHERE e.resource_type = 'note'
                          AND e.resource_id = n.id AND e.model = $2)),
       (SELECT count(*) FROM public.tasks t WHERE t.user_id = $1::uuid AND t.deleted_at IS NULL),
       (SELECT count(*) FROM public.tasks t WHERE t.user_id = $1::uuid AND t.deleted_at IS NULL
           AND EXISTS (SELECT 1 FROM public.embeddings e WHERE e.resource_type = 'task'
                          AND e.resource_id = t.id AND e.model = $2)),
       (SELECT count(*) FROM public.embedding_queue q
         WHERE q.user_id = $1::uuid AND q.status IN ('pending', 'processing')))";

// The coalesce yields 0 for a user with no version row.
constexpr const char* k_embedding_version = R"(
SELECT coalesce((SELECT version FROM private.embedding_versions WHERE user_id = $1::uuid), 0))";

constexpr const char* k_load_vectors = R"(
SELECT resource_type, resource_id::text, embedding
  FROM public.embeddings WHERE user_id = $1::uuid AND model = $2)";

// memcpy allows an unaligned read, and ntohl turns PostgreSQL's big-endian order into host order.
std::uint32_t read_u32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return ntohl(v);
}

// PostgreSQL's binary array: ndim, has-null flag, element type, then (size, lower bound) per
// dimension, then per element its byte length (-1 for null) and its big-endian bytes.
bool append_binary_real_array(std::string_view bytes, std::size_t dimension,
                              std::vector<float>& out) {
    if (bytes.size() < 12) return false;
    const char* p = bytes.data();
    // Only one-dimensional arrays are accepted.
    if (read_u32(p) != 1) return false;
    std::uint32_t count = read_u32(p + 12);
    // The size of the first dimension sits at offset 12. The total must be exact: a 20-byte header
    // plus 8 bytes per element, 4 of length and 4 of float. For 3 elements that is 20 + 24 = 44
    // bytes.
    if (count != dimension || bytes.size() != 20 + std::size_t(count) * 8) return false;
    p += 20;
    // On false, elements already pushed stay in `out`; the caller trims them.
    for (std::uint32_t i = 0; i < count; ++i, p += 8) {
        // Each element must be 4 bytes long, so a null (length -1) rejects the whole array.
        if (read_u32(p) != 4) return false;
        std::uint32_t bits = read_u32(p + 4);
        float f;
        // The host-order bits are copied into a float, with no conversion.
        std::memcpy(&f, &bits, 4);
        out.push_back(f);
    }
    return true;
}

}  // namespace

// Nine significant digits are enough for any float to read back as the same value. An empty vector
// gives {}.
std::string array_literal(const std::vector<float>& v) {
    std::string out = "{";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i) out += ',';
        out += fmt::format("{:.9g}", v[i]);
    }
    return out + "}";
}

Expected<bool, db::PgError> enqueue(db::Connection& c, const std::string& user,
                                    const std::string& type, const std::string& resource_id) {
    auto r = c.exec(k_enqueue, {user, type, resource_id});
    if (!r) return unexpected(r.error());
    // Zero also covers a blocked conflict update: the row is processing, or belongs to another
    // user.
    if (r->affected() > 0) return true;
    // Already queued and being processed counts as queued.
    auto again = c.exec(
        "SELECT 1 FROM public.embedding_queue WHERE user_id = $1::uuid AND resource_type = $2 "
        "AND resource_id = $3::uuid",
        {user, type, resource_id});
    if (!again) return unexpected(again.error());
    // The lookup filters by user_id, so a row held by another user gives false, the same as a
    // missing resource.
    return again->rows() > 0;
}

Expected<long, db::PgError> enqueue_all(db::Connection& c, const std::string& user,
                                        const std::string& model) {
    auto r = c.exec(k_enqueue_all, {user, model});
    if (!r) return unexpected(r.error());
    return r->affected();
}

// Numbers are passed as text and cast in the SQL. Without `only`, both filter parameters are null,
// so the $4 IS NULL branch lets every resource through.
Expected<std::vector<QueueItem>, db::PgError> claim(db::Connection& c, const std::string& user,
                                                    int limit,
                                                    const std::optional<QueueItem>& only) {
    auto r =
        c.exec(k_claim, {user, std::to_string(limit), std::to_string(k_stale_processing_minutes),
                         only ? db::Param(only->resource_type) : std::nullopt,
                         only ? db::Param(only->resource_id) : std::nullopt});
    if (!r) return unexpected(r.error());
    std::vector<QueueItem> out;
    for (int i = 0; i < r->rows(); ++i)
        out.push_back(
            {std::string(r->get(i, 0)), std::string(r->get(i, 1)), std::string(r->get(i, 2))});
    return out;
}

// There may be fewer rows than items, tasks come before notes, and the order is not that of
// `items`. A null stored hash becomes an empty string, which never equals a content hash, so
// resources not yet embedded are always embedded.
Expected<std::vector<ResourceText>, db::PgError> texts(db::Connection& c, const std::string& user,
                                                       const std::vector<QueueItem>& items,
                                                       const std::string& model) {
    auto r = c.exec(k_texts, {user, uuid_array(items, "task", &QueueItem::resource_id),
                              uuid_array(items, "note", &QueueItem::resource_id), model});
    if (!r) return unexpected(r.error());
    std::vector<ResourceText> out;
    for (int i = 0; i < r->rows(); ++i)
        out.push_back({std::string(r->get(i, 0)), std::string(r->get(i, 1)),
                       std::string(r->get(i, 2)), r->opt(i, 3).value_or("")});
    return out;
}

Expected<bool, db::PgError> store_embedding(db::Connection& c, const std::string& user,
                                            const ResourceText& t, const std::string& model,
                                            const std::vector<float>& vector,
                                            const std::string& hash) {
    // The dimensions column comes from the vector's length.
    auto r =
        c.exec(k_store_embedding, {user, t.resource_type, t.resource_id, model,
                                   std::to_string(vector.size()), array_literal(vector), hash});
    if (!r) return unexpected(r.error());
    return true;
}

Expected<bool, db::PgError> mark_done(db::Connection& c, const std::string& queue_id) {
    // Clears last_error left by earlier failed attempts.
    auto r = c.exec(k_mark_done, {queue_id});
    if (!r) return unexpected(r.error());
    return true;
}

Expected<bool, db::PgError> mark_failed(db::Connection& c, const std::string& queue_id,
                                        const std::string& why) {
    // Passes the attempt cap that decides between failed and pending.
    auto r = c.exec(k_mark_failed, {queue_id, why, std::to_string(k_max_embedding_attempts)});
    if (!r) return unexpected(r.error());
    return true;
}

Expected<bool, db::PgError> forget(db::Connection& c, const std::string& user,
                                   const QueueItem& item) {
    // The queue row is deleted by its id and the embedding by user and resource; both run in the
    // caller's transaction.
    if (auto r = c.exec(k_forget_queue, {item.id}); !r) return unexpected(r.error());
    if (auto r = c.exec(k_forget_embedding, {user, item.resource_type, item.resource_id}); !r)
        return unexpected(r.error());
    return true;
}

Expected<bool, db::PgError> clear_search_cache(db::Connection& c, const std::string& user) {
    auto r = c.exec(k_clear_search_cache, {user});
    if (!r) return unexpected(r.error());
    return true;
}

Expected<long, db::PgError> pending_count(db::Connection& c, const std::string& user) {
    auto r = c.exec(k_pending, {user});
    if (!r) return unexpected(r.error());
    // count(*) always yields exactly one row.
    return std::stol(std::string(r->get(0, 0)));
}

Expected<EmbeddingStats, db::PgError> stats(db::Connection& c, const std::string& user,
                                            const std::string& model) {
    auto r = c.exec(k_stats, {user, model});
    if (!r) return unexpected(r.error());
    auto n = [&](int col) { return std::stol(std::string(r->get(0, col))); };
    // Columns in the order of k_stats: notes, notes with, tasks, tasks with, pending.
    return EmbeddingStats{n(0), n(1), n(2), n(3), n(4)};
}

Expected<std::int64_t, db::PgError> embedding_version(db::Connection& c, const std::string& user) {
    auto r = c.exec(k_embedding_version, {user});
    if (!r) return unexpected(r.error());
    return std::stoll(std::string(r->get(0, 0)));
}

Expected<UserVectors, db::PgError> load_vectors(db::Connection& c, const std::string& user,
                                                const std::string& model) {
    // Version first: a write landing between the two reads then only makes the copy look older
    // than it is, and the next search reads it again.
    auto version = embedding_version(c, user);
    if (!version) return unexpected(version.error());
    // Binary results: a text array of 100,000 vectors would cost seconds to parse.
    const char* values[2] = {user.c_str(), model.c_str()};
    // The last argument asks for binary results for every column. Text columns come back as their
    // raw bytes, so the comparison with "task" and the ids still work. The parameters go as text.
    PGresult* raw = PQexecParams(c.raw(), k_load_vectors, 2, nullptr, values, nullptr, nullptr, 1);
    // The error is built before PQclear because it reads from the result.
    if (PQresultStatus(raw) != PGRES_TUPLES_OK) {
        auto e = db::error_from(raw, c.raw());
        PQclear(raw);
        return unexpected(e);
    }
    db::PgResult r(raw);
    UserVectors out;
    out.version = *version;
    for (int i = 0; i < r.rows(); ++i) {
        std::string_view bytes = r.get(i, 2);
        // The dimension is taken from the first row with a full header, at offset 12. Every later
        // vector must match it: after a first vector of 1536, a 768-long one is skipped.
        if (out.dimension == 0 && bytes.size() >= 20) out.dimension = read_u32(bytes.data() + 12);
        // Any type other than "task" goes to notes.
        VectorSet& set = r.get(i, 0) == "task" ? out.tasks : out.notes;
        std::size_t before = set.matrix.size();
        if (!append_binary_real_array(bytes, out.dimension, set.matrix)) {
            set.matrix.resize(before);  // a vector of another size is skipped whole
            continue;
        }
        // An id is added only after its whole vector, so ids[i] matches the i-th dimension-long
        // slice of matrix.
        set.ids.emplace_back(r.get(i, 1));
    }
    return out;
}

}  // namespace orvanta::api::sql
