// Semantic search over the caller's embeddings; see semantic_search.hpp.
#include "api/semantic_search.hpp"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "api/embedding_store.hpp"
#include "api/embeddings.hpp"
#include "embedding.hpp"

namespace orvanta::api {
namespace json = boost::json;

namespace {

// The cached answer, if any, and the caller's embedding version, in one round trip.
constexpr const char* k_lookup = R"(
WITH current AS (
  SELECT coalesce((SELECT version FROM private.embedding_versions WHERE user_id = $1::uuid), 0)
         AS version)
SELECT (SELECT response::text FROM public.semantic_search_cache
         WHERE user_id = $1::uuid AND query_hash = $2 AND expires_at > now()
           AND embedding_version = current.version),
       current.version
  FROM current)";

// The search log and, for a computed answer, the cached copy, written in one statement. Both are
// bookkeeping that a crash may lose, so the commit does not wait for the WAL flush.
constexpr const char* k_record = R"(
WITH relaxed AS (SELECT set_config('synchronous_commit', 'off', true) AS setting),
     put AS (
  INSERT INTO public.semantic_search_cache
    (user_id, query_hash, response, expires_at, embedding_version)
  SELECT $1::uuid, $10, $11::jsonb, now() + make_interval(secs => $12::integer), $13::bigint
   WHERE $11::jsonb IS NOT NULL
  ON CONFLICT (user_id, query_hash) DO UPDATE
     SET response = EXCLUDED.response, created_at = now(), expires_at = EXCLUDED.expires_at,
         embedding_version = EXCLUDED.embedding_version)
INSERT INTO public.semantic_search_logs
  (user_id, query, resource_type, match_threshold, match_count, results_count, cached, tokens_used, duration_ms)
SELECT $1::uuid, $2, $3, $4::real, $5::integer, $6::integer, $7::boolean, $8::integer, $9::integer
  FROM relaxed)";

// Rows of the hits, read through the decrypting views; deleted ones drop out here.
constexpr const char* k_hit_rows = R"(
SELECT 'task', id::text, coalesce(title, ''), coalesce(description, ''),
       coalesce(array_to_json(tags)::text, '[]')
  FROM public.tasks_decrypted
 WHERE user_id = $1::uuid AND id = ANY($2::uuid[]) AND deleted_at IS NULL
UNION ALL
SELECT 'note', id::text, coalesce(title, ''), coalesce(content, ''),
       coalesce(array_to_json(tags)::text, '[]')
  FROM public.notes_decrypted
 WHERE user_id = $1::uuid AND id = ANY($3::uuid[]) AND deleted_at IS NULL)";

/// Result texts are previews (the dialog shows two lines); whole notes stay out of the answer.
constexpr std::size_t k_preview_bytes = 500;

std::string preview(std::string text) {
    if (text.size() <= k_preview_bytes) return text;
    std::size_t cut = k_preview_bytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "…";
}

std::string search_key(const SearchRequest& r, const std::string& model) {
    std::string material = json::serialize(
        json::array{r.query, r.resource_type, r.match_threshold, r.match_count, model});
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(material.data()),
                       material.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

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

std::string id_array(const std::vector<ScoredId>& hits, std::string_view type) {
    std::string ids = "{";
    for (const auto& h : hits) {
        if (h.resource_type != type) continue;
        if (ids.size() > 1) ids += ',';
        ids += h.id;  // uuids read from the database: no quoting needed
    }
    return ids + "}";
}

/// Result objects of the hits whose resources are live, keyed "type/id".
Expected<std::unordered_map<std::string, json::object>, ApiError> hit_rows(
    ApiContext& ctx, const Caller& caller, const std::vector<ScoredId>& hits) {
    std::unordered_map<std::string, json::object> rows;
    if (hits.empty()) return rows;
    auto r = run_statement(ctx, caller, k_hit_rows,
                           {caller.user_id, id_array(hits, "task"), id_array(hits, "note")});
    if (!r) return unexpected(r.error());
    for (int i = 0; i < r->rows(); ++i) {
        std::string_view type = r->get(i, 0);
        json::object o{{"id", r->get(i, 1)}, {"title", r->get(i, 2)}};
        o[type == "task" ? "description" : "content"] = preview(std::string(r->get(i, 3)));
        o["tags"] = json::parse(r->get(i, 4));
        rows.emplace(std::string(type) + "/" + std::string(r->get(i, 1)), std::move(o));
    }
    return rows;
}

}  // namespace

Expected<SearchRequest, ApiError> parse_search_request(const json::object& body) {
    SearchRequest r;
    const json::value* q = body.if_contains("query");
    if (!q || !q->is_string()) return unexpected(bad_request("Le champ query est requis."));
    r.query = std::string(q->as_string());
    if (r.query.find_first_not_of(" \t\r\n") == std::string::npos)
        return unexpected(bad_request("La requête de recherche est vide."));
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
        if (n < 1 || n != static_cast<int>(n))
            return unexpected(bad_request("matchCount doit être un entier positif."));
        r.match_count = std::min(static_cast<int>(n), k_max_match_count);
    }
    return r;
}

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

    std::int64_t version = 0;
    auto record = [&](long results, bool cached, int tokens,
                      const std::optional<json::object>& answer) -> Expected<bool, ApiError> {
        int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - started)
                                      .count());
        auto r = run_statement(
            ctx, caller, k_record,
            {user, request->query, request->resource_type, std::to_string(request->match_threshold),
             std::to_string(request->match_count), std::to_string(results),
             cached ? "true" : "false", std::to_string(tokens), std::to_string(ms), key,
             answer ? db::Param(json::serialize(*answer)) : std::nullopt,
             std::to_string(k_search_cache_seconds), std::to_string(version)});
        if (!r) return unexpected(r.error());
        return true;
    };

    auto lookup = run_statement(ctx, caller, k_lookup, {user, key});
    if (!lookup) return unexpected(lookup.error());
    // Cached answers and in-memory vectors are used only as of this version.
    version = std::stoll(std::string(lookup->get(0, 1)));
    if (!lookup->is_null(0, 0)) {
        boost::system::error_code ec;
        json::value v = json::parse(lookup->get(0, 0), ec);
        if (!ec && v.is_object()) {
            json::object answer = std::move(v.as_object());
            answer["cached"] = true;
            answer["tokensUsed"] = 0;
            auto total =
                answer.contains("totalResults") ? answer["totalResults"].to_number<long>() : 0;
            if (auto r = record(total, true, 0, std::nullopt); !r) return unexpected(r.error());
            return answer;
        }
    }

    auto query_vector = embed_texts(ctx, {request->query});
    if (!query_vector) return unexpected(query_vector.error());
    auto vectors = user_vectors(ctx, caller, model, version);
    if (!vectors) return unexpected(vectors.error());

    // Vectors of resources deleted since they were embedded drop out when their rows are read;
    // when that leaves too few, the scan is asked for more until none are left to take.
    const auto wanted = static_cast<std::size_t>(request->match_count);
    std::vector<ScoredId> hits;
    std::unordered_map<std::string, json::object> rows;
    for (std::size_t asked = wanted;; asked *= 2) {
        hits = score(**vectors, query_vector->vectors[0], request->resource_type,
                     static_cast<float>(request->match_threshold), asked);
        auto read = hit_rows(ctx, caller, hits);
        if (!read) return unexpected(read.error());
        rows = std::move(*read);
        if (rows.size() >= wanted || hits.size() < asked) break;
    }

    json::array notes, tasks;
    long total = 0;
    for (const auto& h : hits) {
        if (total >= request->match_count) break;
        auto it = rows.find(h.resource_type + "/" + h.id);
        if (it == rows.end()) continue;
        json::object o = std::move(it->second);
        o["similarity"] = std::round(static_cast<double>(h.similarity) * 1e4) / 1e4;
        (h.resource_type == "task" ? tasks : notes).push_back(std::move(o));
        ++total;
    }
    int tokens = query_vector->tokens;
    json::object out{{"notes", std::move(notes)}, {"tasks", std::move(tasks)},
                     {"totalResults", total},     {"cached", false},
                     {"tokensUsed", tokens},      {"model", model}};
    if (auto r = record(total, false, tokens, out); !r) return unexpected(r.error());
    return out;
}

}  // namespace orvanta::api
