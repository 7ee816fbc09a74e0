// Semantic search over the caller's embeddings; see semantic_search.hpp.
#include "api/semantic_search.hpp"

#include <sodium.h>

#include <algorithm>
#include <chrono>

#include "api/embedding_store.hpp"
#include "api/embeddings.hpp"
#include "embedding.hpp"

namespace orvanta::api {
namespace json = boost::json;

namespace {

constexpr const char* k_search_cache_get = R"(
SELECT response::text FROM public.semantic_search_cache
 WHERE user_id = $1::uuid AND query_hash = $2 AND expires_at > now())";

constexpr const char* k_search_cache_put = R"(
INSERT INTO public.semantic_search_cache (user_id, query_hash, response, expires_at)
VALUES ($1::uuid, $2, $3::jsonb, now() + make_interval(secs => $4::integer))
ON CONFLICT (user_id, query_hash) DO UPDATE
   SET response = EXCLUDED.response, created_at = now(), expires_at = EXCLUDED.expires_at)";

constexpr const char* k_search_log = R"(
INSERT INTO public.semantic_search_logs
  (user_id, query, resource_type, match_threshold, match_count, results_count, cached, tokens_used, duration_ms)
VALUES ($1::uuid, $2, $3, $4::real, $5::integer, $6::integer, $7::boolean, $8::integer, $9::integer))";

// Rows of the hits, read through the decrypting views; deleted ones drop out here.
constexpr const char* k_hit_tasks = R"(
SELECT id::text, coalesce(title, ''), coalesce(description, ''), coalesce(array_to_json(tags)::text, '[]')
  FROM public.tasks_decrypted
 WHERE user_id = $1::uuid AND id = ANY($2::uuid[]) AND deleted_at IS NULL)";

constexpr const char* k_hit_notes = R"(
SELECT id::text, coalesce(title, ''), coalesce(content, ''), coalesce(array_to_json(tags)::text, '[]')
  FROM public.notes_decrypted
 WHERE user_id = $1::uuid AND id = ANY($2::uuid[]) AND deleted_at IS NULL)";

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

// Loads the caller's vectors through the cache: fresh entries are used as they are, older ones
// are revalidated with a cheap stamp query, and missing or changed ones are read again.
Expected<std::shared_ptr<const UserVectors>, ApiError> user_vectors(ApiContext& ctx,
                                                                    const Caller& caller,
                                                                    const std::string& model) {
    auto now = VectorCache::clock::now();
    auto found = ctx.vectors.find(caller.user_id, model, now);
    if (found.vectors && found.fresh) return found.vectors;
    using Loaded = std::shared_ptr<const UserVectors>;
    return in_tx<Loaded>(ctx, caller, [&](db::Connection& c) -> Expected<Loaded, db::PgError> {
        if (found.vectors) {
            auto stamp = sql::vectors_stamp(c, caller.user_id, model);
            if (!stamp) return unexpected(stamp.error());
            if (*stamp == found.vectors->stamp) {
                ctx.vectors.touch(caller.user_id, model, now);
                return found.vectors;
            }
        }
        auto loaded = sql::load_vectors(c, caller.user_id, model);
        if (!loaded) return unexpected(loaded.error());
        auto shared = std::make_shared<const UserVectors>(std::move(*loaded));
        ctx.vectors.store(caller.user_id, model, shared, now);
        return shared;
    });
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

    auto log = [&](db::Connection& c, long results, bool cached, int tokens) {
        int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::steady_clock::now() - started)
                                      .count());
        return c.exec(
            k_search_log,
            {user, request->query, request->resource_type, std::to_string(request->match_threshold),
             std::to_string(request->match_count), std::to_string(results),
             cached ? "true" : "false", std::to_string(tokens), std::to_string(ms)});
    };

    auto cached = in_tx<std::optional<json::object>>(
        ctx, caller, [&](db::Connection& c) -> Expected<std::optional<json::object>, db::PgError> {
            auto r = c.exec(k_search_cache_get, {user, key});
            if (!r) return unexpected(r.error());
            if (r->rows() == 0) return std::optional<json::object>();
            boost::system::error_code ec;
            json::value v = json::parse(r->get(0, 0), ec);
            if (ec || !v.is_object()) return std::optional<json::object>();
            json::object answer = std::move(v.as_object());
            answer["cached"] = true;
            answer["tokensUsed"] = 0;
            auto total =
                answer.contains("totalResults") ? answer["totalResults"].to_number<long>() : 0;
            if (auto l = log(c, total, true, 0); !l) return unexpected(l.error());
            return std::optional<json::object>(std::move(answer));
        });
    if (!cached) return unexpected(cached.error());
    if (*cached) return std::move(**cached);

    auto query_vector = embed_texts(ctx, {request->query});
    if (!query_vector) return unexpected(query_vector.error());
    auto vectors = user_vectors(ctx, caller, model);
    if (!vectors) return unexpected(vectors.error());
    // Ask for a few more than wanted: hits on resources deleted since they were embedded drop
    // out when their rows are read.
    auto hits = score(**vectors, query_vector->vectors[0], request->resource_type,
                      static_cast<float>(request->match_threshold),
                      static_cast<std::size_t>(request->match_count) + 10);

    auto answer = in_tx<json::object>(
        ctx, caller, [&](db::Connection& c) -> Expected<json::object, db::PgError> {
            std::map<std::string, json::object> rows;  // "type/id" → result
            for (const char* type : {"task", "note"}) {
                std::string ids = "{";
                for (const auto& h : hits)
                    if (h.resource_type == type) ids += (ids.size() > 1 ? "," : "") + h.id;
                ids += "}";
                if (ids == "{}") continue;
                auto r = c.exec(std::string_view(type) == "task" ? k_hit_tasks : k_hit_notes,
                                {user, ids});
                if (!r) return unexpected(r.error());
                for (int i = 0; i < r->rows(); ++i) {
                    json::object o{{"id", r->get(i, 0)}, {"title", r->get(i, 1)}};
                    o[std::string_view(type) == "task" ? "description" : "content"] =
                        preview(std::string(r->get(i, 2)));
                    o["tags"] = json::parse(r->get(i, 3));
                    rows[std::string(type) + "/" + std::string(r->get(i, 0))] = std::move(o);
                }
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
            if (auto r = c.exec(k_search_cache_put, {user, key, json::serialize(out),
                                                     std::to_string(k_search_cache_seconds)});
                !r)
                return unexpected(r.error());
            if (auto l = log(c, total, false, tokens); !l) return unexpected(l.error());
            return out;
        });
    return answer;
}

}  // namespace orvanta::api
