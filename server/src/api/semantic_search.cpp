// Semantic search over the caller's embeddings; see semantic_search.hpp.
#include "api/semantic_search.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "api/embedding_store.hpp"
#include "api/embeddings.hpp"
#include "auth/password.hpp"
#include "embedding.hpp"

namespace orvanta::api {
namespace json = boost::json;

namespace {

// The cached candidates (computed at the current version), if any, and the caller's embedding
// version, in one round trip.
constexpr const char* k_lookup = R"(
WITH current AS (
  SELECT coalesce((SELECT version FROM private.embedding_versions WHERE user_id = $1::uuid), 0)
         AS version)
SELECT (SELECT response::text FROM public.semantic_search_cache
         WHERE user_id = $1::uuid AND query_hash = $2 AND expires_at > now()
           AND embedding_version = current.version),
       current.version
  FROM current)";

// The rows of the hits, read through the decrypting views (deleted ones drop out here), and,
// once they settle the answer (enough live rows, or no more candidates), the search log and the
// ranked candidates for the answer cache, all in one round trip. Log and cache are bookkeeping
// that a crash may lose, so the commit does not wait for the WAL flush.
constexpr const char* k_rows_and_record = R"(
WITH relaxed AS (SELECT set_config('synchronous_commit', 'off', true) AS setting),
found AS (
  SELECT 'task' AS kind, t.id::text AS id, coalesce(t.title, '') AS title,
         coalesce(t.description, '') AS body, coalesce(array_to_json(t.tags)::text, '[]') AS tags
    FROM unnest($2::uuid[]) AS h(id) JOIN public.tasks_decrypted t ON t.id = h.id
   WHERE t.user_id = $1::uuid AND t.deleted_at IS NULL
  UNION ALL
  SELECT 'note', n.id::text, coalesce(n.title, ''), coalesce(n.content, ''),
         coalesce(array_to_json(n.tags)::text, '[]')
    FROM unnest($3::uuid[]) AS h(id) JOIN public.notes_decrypted n ON n.id = h.id
   WHERE n.user_id = $1::uuid AND n.deleted_at IS NULL),
settled AS (SELECT (SELECT count(*) FROM found) >= $6::integer OR $7::boolean AS yes),
put AS (
  INSERT INTO public.semantic_search_cache
    (user_id, query_hash, response, expires_at, embedding_version)
  SELECT $1::uuid, $4, $5::jsonb, now() + make_interval(secs => $8::integer), $9::bigint
    FROM settled WHERE settled.yes AND $5::jsonb IS NOT NULL
  ON CONFLICT (user_id, query_hash) DO UPDATE
     SET response = EXCLUDED.response, created_at = now(), expires_at = EXCLUDED.expires_at,
         embedding_version = EXCLUDED.embedding_version),
logged AS (
  INSERT INTO public.semantic_search_logs
    (user_id, query, resource_type, match_threshold, match_count, results_count, cached,
     tokens_used, duration_ms)
  SELECT $1::uuid, $10, $11, $12::real, $6::integer,
         least((SELECT count(*) FROM found), $6::integer), $13::boolean, $14::integer,
         $15::integer
    FROM settled, relaxed WHERE settled.yes)
SELECT kind, id, title, body, tags FROM found)";

/// Result texts are previews (the dialog shows two lines); whole notes stay out of the answer.
constexpr std::size_t k_preview_bytes = 500;

// Cuts at 500 bytes, then steps back while the first dropped byte is a UTF-8 continuation byte
// (10xxxxxx), so no multi-byte character is split before the ellipsis is added.
std::string preview(std::string text) {
    if (text.size() <= k_preview_bytes) return text;
    std::size_t cut = k_preview_bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "…";
}

// The key hashes the query, type, threshold, count and embedding model together. Changing any of
// them, including the configured embedder, misses the cache. The fields are serialised as a JSON
// array so neighbouring values cannot run together.
std::string search_key(const SearchRequest& r, const std::string& model) {
    std::string material = json::serialize(
        json::array{r.query, r.resource_type, r.match_threshold, r.match_count, model});
    return auth::sha256_hex(material);
}

// Skips a set with no vectors, and a query whose length differs from the stored dimension, as with
// vectors made by another embedder; `out` is then left unchanged.
void scan(const VectorSet& set, std::size_t dim, const std::vector<float>& query, const char* type,
          float threshold, std::size_t k, std::vector<ScoredId>& out) {
    if (set.ids.empty() || query.size() != dim) return;
    for (const auto& hit : ai::local::top_k(set.matrix, dim, query, k, threshold))
        out.push_back({type, set.ids[hit.index], hit.score});
}

// One statement in its own transaction as the caller: a single round trip.
Expected<db::PgResult, ApiError> run_statement(ApiContext& ctx, const Caller& caller,
                                               const char* statement,
                                               const std::vector<db::Param>& params) {
    // Committed at once, so the cache and log inserts made by the same statement are kept.
    auto r = db::run_in_request_tx(ctx.pool, caller.principal, ctx.encryption_key,
                                   db::Step{statement, &params}, db::TxEnd::commit);
    if (!r) {
        spdlog::error("api: database error {}: {}", r.error().sqlstate, r.error().message);
        return unexpected(server_error("Erreur de base de données"));
    }
    return std::move(*r);
}

// The caller's vectors as of `version`: the cached copy when it was read at that version, else
// read again (and kept for the next searches).
Expected<std::shared_ptr<const UserVectors>, ApiError> user_vectors(ApiContext& ctx,
                                                                    const Caller& caller,
                                                                    const std::string& model,
                                                                    std::int64_t version) {
    // The in-memory copy is used only when it matches this user, model and version. On a miss the
    // vectors are loaded in a transaction and stored with the same `now` for later searches.
    auto now = VectorCache::clock::now();
    if (auto found = ctx.vectors.find(caller.user_id, model, version, now)) return found;
    using Loaded = std::shared_ptr<const UserVectors>;
    return in_tx<Loaded>(ctx, caller, [&](db::Connection& c) -> Expected<Loaded, db::PgError> {
        auto loaded = sql::load_vectors(c, caller.user_id, model);
        if (!loaded) return unexpected(loaded.error());
        auto shared = std::make_shared<const UserVectors>(std::move(*loaded));
        ctx.vectors.store(caller.user_id, model, shared, now);
        return shared;
    });
}

// Cached entries hold the ranked candidates, not the rows: a cached answer then shows the
// resources as they are now, and a deletion since only drops a line.
std::string candidates_json(const std::vector<ScoredId>& hits, bool exhausted) {
    // The stored form is {"hits": [[type, id, similarity], …], "exhausted": bool}.
    // `parse_candidates` reads exactly this back.
    json::array list;
    for (const auto& h : hits) list.push_back(json::array{h.resource_type, h.id, h.similarity});
    return json::serialize(json::object{{"hits", std::move(list)}, {"exhausted", exhausted}});
}

// Any malformed part makes the whole entry count as absent, and the search is then run afresh
// instead of failing.
std::optional<std::pair<std::vector<ScoredId>, bool>> parse_candidates(std::string_view text) {
    boost::system::error_code ec;
    json::value v = json::parse(text, ec);
    const json::object* o = ec ? nullptr : v.if_object();
    const json::array* list = o && o->contains("hits") ? o->at("hits").if_array() : nullptr;
    const bool* exhausted = o && o->contains("exhausted") ? o->at("exhausted").if_bool() : nullptr;
    if (!list || !exhausted) return std::nullopt;
    std::vector<ScoredId> hits;
    for (const auto& item : *list) {
        const json::array* h = item.if_array();
        if (!h || h->size() != 3 || !(*h)[0].is_string() || !(*h)[1].is_string() ||
            !(*h)[2].is_number())
            return std::nullopt;
        hits.push_back({std::string((*h)[0].as_string()), std::string((*h)[1].as_string()),
                        (*h)[2].to_number<float>()});
    }
    return std::pair{std::move(hits), *exhausted};
}

}  // namespace

// Fields that are absent or null keep the defaults of `SearchRequest`.
Expected<SearchRequest, ApiError> parse_search_request(const json::object& body) {
    SearchRequest r;
    const json::value* q = body.if_contains("query");
    if (!q || !q->is_string()) return unexpected(bad_request("Le champ query est requis."));
    r.query = std::string(q->as_string());
    if (r.query.find_first_not_of(" \t\r\n") == std::string::npos)
        return unexpected(bad_request("La requête de recherche est vide."));
    // The length limit is counted in bytes, not characters.
    if (r.query.size() > k_max_query_bytes)
        return unexpected(bad_request("La requête de recherche est trop longue."));
    if (const json::value* t = body.if_contains("resourceType"); t && !t->is_null()) {
        if (!t->is_string() ||
            (t->as_string() != "both" && t->as_string() != "note" && t->as_string() != "task"))
            return unexpected(
                bad_request("resourceType doit valoir \"both\", \"note\" ou \"task\"."));
        r.resource_type = std::string(t->as_string());
    }
    if (const json::value* t = body.if_contains("matchThreshold"); t && !t->is_null()) {
        if (!t->is_number()) return unexpected(bad_request("matchThreshold doit être un nombre."));
        r.match_threshold = t->to_number<double>();
        if (r.match_threshold < 0 || r.match_threshold > 1)
            return unexpected(bad_request("matchThreshold doit être compris entre 0 et 1."));
    }
    if (const json::value* t = body.if_contains("matchCount"); t && !t->is_null()) {
        if (!t->is_number()) return unexpected(bad_request("matchCount doit être un entier."));
        double n = t->to_number<double>();
        // Rejects zero, negatives and fractions such as 2.5, while 3.0 is accepted as 3. A valid
        // count above `k_max_match_count` is capped, not refused.
        if (n < 1 || n != static_cast<int>(n))
            return unexpected(bad_request("matchCount doit être un entier positif."));
        r.match_count = std::min(static_cast<int>(n), k_max_match_count);
    }
    return r;
}

// Each type is scanned for up to `count` hits, the results are merged by falling similarity and
// cut to `count`. The sort is stable, so at equal scores tasks stay before notes. Example: count 5
// with 4 tasks and 3 notes above the threshold gives 7 hits sorted, of which the top 5 are kept.
std::vector<ScoredId> score(const UserVectors& vectors, const std::vector<float>& query,
                            const std::string& resource_type, float threshold, std::size_t count) {
    std::vector<ScoredId> out;
    if (resource_type != "note")
        scan(vectors.tasks, vectors.dimension, query, "task", threshold, count, out);
    if (resource_type != "task")
        scan(vectors.notes, vectors.dimension, query, "note", threshold, count, out);
    std::stable_sort(out.begin(), out.end(), [](const ScoredId& a, const ScoredId& b) {
        return a.similarity > b.similarity;
    });
    if (out.size() > count) out.resize(count);
    return out;
}

Expected<json::object, ApiError> semantic_search(ApiContext& ctx, const Caller& caller,
                                                 const json::object& body) {
    auto started = std::chrono::steady_clock::now();
    auto request = parse_search_request(body);
    if (!request) return unexpected(request.error());
    const std::string& user = caller.user_id;
    std::string model = embedding_model(ctx);
    std::string key = search_key(*request, model);
    const auto wanted = static_cast<std::size_t>(request->match_count);

    // Returns the cached candidates, which are null when none are stored, they have expired or
    // they were made at another version, together with the caller's current version.
    auto lookup = run_statement(ctx, caller, k_lookup, {user, key});
    if (!lookup) return unexpected(lookup.error());
    // Cached candidates and in-memory vectors are used only as of this version.
    const std::int64_t version = std::stoll(std::string(lookup->get(0, 1)));
    std::optional<std::pair<std::vector<ScoredId>, bool>> cached;
    if (!lookup->is_null(0, 0)) cached = parse_candidates(lookup->get(0, 0));

    std::optional<std::vector<float>> query;
    int tokens = 0;
    std::vector<ScoredId> hits;
    std::unordered_map<std::string, json::object> rows;  // "type/id" → result
    // Vectors of resources deleted since they were embedded drop out when their rows are read;
    // when that leaves too few, the scan is asked for more until none are left to take.
    for (std::size_t asked = wanted;; asked *= 2) {
        bool exhausted;
        if (cached) {
            hits = std::move(cached->first);
            exhausted = cached->second;
        } else {
            if (!query) {
                // The query is embedded only once, on the first fresh round; later rounds reuse
                // the vector, and its tokens are counted once.
                auto embedded = embed_texts(ctx, {request->query});
                if (!embedded) return unexpected(embedded.error());
                query = std::move(embedded->vectors[0]);
                tokens = embedded->tokens;
            }
            auto vectors = user_vectors(ctx, caller, model, version);
            if (!vectors) return unexpected(vectors.error());
            hits = score(**vectors, *query, request->resource_type,
                         static_cast<float>(request->match_threshold), asked);
            // Fewer hits than asked means nothing more passes the threshold, so asking for more
            // cannot help.
            exhausted = hits.size() < asked;
        }
        int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - started)
                                      .count());
        // A cached round passes a null candidate list, so the statement rewrites no cache entry
        // and logs 0 tokens. `wanted` and `exhausted` let the SQL store the cache and log the
        // search only in the round that settles the answer.
        auto r = run_statement(
            ctx, caller, k_rows_and_record,
            {user, sql::uuid_array(hits, "task", &ScoredId::id),
             sql::uuid_array(hits, "note", &ScoredId::id), key,
             cached ? std::nullopt : db::Param(candidates_json(hits, exhausted)),
             std::to_string(wanted), exhausted ? "true" : "false",
             std::to_string(k_search_cache_seconds), std::to_string(version), request->query,
             request->resource_type, std::to_string(request->match_threshold),
             cached ? "true" : "false", std::to_string(cached ? 0 : tokens), std::to_string(ms)});
        if (!r) return unexpected(r.error());
        // Cleared every round, so only the rows read for the final hit list are used.
        rows.clear();
        for (int i = 0; i < r->rows(); ++i) {
            std::string_view type = r->get(i, 0);
            json::object o{{"id", r->get(i, 1)}, {"title", r->get(i, 2)}};
            o[type == "task" ? "description" : "content"] = preview(std::string(r->get(i, 3)));
            // Tags come from the database as JSON text and are embedded as a real array.
            o["tags"] = json::parse(r->get(i, 4));
            rows.emplace(std::string(type) + "/" + std::string(r->get(i, 1)), std::move(o));
        }
        if (rows.size() >= wanted || exhausted) break;
        // A cached list that no longer yields enough live rows is dropped. The fresh scan asks for
        // at least as many as it held, and the loop step then doubles that. Example: 5 cached hits
        // give asked = 5, then 10.
        if (cached) {  // too many deleted since it was cached: search afresh
            asked = std::max(asked, hits.size());
            cached.reset();
        }
    }

    json::array notes, tasks;
    long total = 0;
    // Walks the hits in rank order, skips those whose rows were not read (deleted ones), and stops
    // at `match_count`; tasks and notes each keep their relative rank.
    for (const auto& h : hits) {
        if (total >= request->match_count) break;
        auto it = rows.find(h.resource_type + "/" + h.id);
        if (it == rows.end()) continue;
        json::object o = std::move(it->second);
        // Similarity is rounded to four decimals; for example 0.812345 becomes 0.8123.
        o["similarity"] = std::round(static_cast<double>(h.similarity) * 1e4) / 1e4;
        (h.resource_type == "task" ? tasks : notes).push_back(std::move(o));
        ++total;
    }
    // An answer served from cached candidates reports 0 tokens, because no embedding was made for
    // it.
    return json::object{{"notes", std::move(notes)},
                        {"tasks", std::move(tasks)},
                        {"totalResults", total},
                        {"cached", cached.has_value()},
                        {"tokensUsed", cached ? 0 : tokens},
                        {"model", model}};
}

}  // namespace orvanta::api
