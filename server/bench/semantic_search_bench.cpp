// Semantic search over 100,000 stored vectors of one user's tasks and notes: latency through the
// /api/ handler (token check, rate limit, search cache lookup, query embedding, cached vectors,
// top-k scan, result rows, log and cache writes) against the floor, a bare scan of the same
// vectors in a tight loop, checking that both find the same rows. Runs its own throwaway
// PostgreSQL cluster. Prints p50/p99 of both and the ratio.
#include <sodium.h>

#include <boost/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numeric>
#include <random>

#include "api/embedding_store.hpp"
#include "api/service.hpp"
#include "auth/jwt.hpp"
#include "config/secrets.hpp"
#include "db/cluster.hpp"
#include "db/migrations.hpp"
#include "embedding.hpp"

using namespace orvanta;
using clock_type = std::chrono::steady_clock;

namespace {

constexpr int k_vectors = 100'000;
constexpr int k_queries = 300;
constexpr int k_match_count = 20;

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * v.size()))];
}

int fail(const std::string& what) {
    std::fprintf(stderr, "semantic_search_bench: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main() {
    if (sodium_init() < 0) return fail("libsodium");
    auto dir =
        std::filesystem::temp_directory_path() / ("orvanta-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Cleanup {
        std::filesystem::path p;
        ~Cleanup() { std::filesystem::remove_all(p); }
    } cleanup{dir};

    auto secrets = config::load_or_create_secrets((dir / "data").string());
    if (!secrets) return fail(secrets.error());
    db::ManagedCluster cluster((dir / "data").string());
    auto conninfo = cluster.start();
    if (!conninfo) return fail(conninfo.error());
    auto conn = db::connect(*conninfo);
    if (!conn) return fail(conn.error().message);
    if (auto m = db::migrate(**conn); !m) return fail(m.error());

    const std::string user = "00000000-0000-4000-8000-000000000001";
    const std::string model(ai::local::k_embedding_model);
    std::printf("storing %d vectors of %zu floats...\n", k_vectors,
                ai::local::k_embedding_dimension);
    // Every vector belongs to a live task or note with sealed text, as in use, so the endpoint
    // reads and decrypts the rows of its hits like it does for a real user.
    if (auto k = (*conn)->exec("SELECT set_config('orvanta.encryption_key', $1, false)",
                               {secrets->encryption_key});
        !k)
        return fail(k.error().message);
    auto setup = (*conn)->exec_script(
        "INSERT INTO auth.users (id, email) VALUES ('" + user +
        "', 'bench@example.com');"
        "CREATE TEMP TABLE bench_ids AS SELECT g, gen_random_uuid() AS id FROM "
        "generate_series(1, " +
        std::to_string(k_vectors) +
        ") g;"
        "INSERT INTO public.tasks (id, user_id, title, description) "
        "SELECT id, '" +
        user +
        "', 'Tâche ' || g, 'Détails de la tâche ' || g FROM bench_ids WHERE g % 2 = 1;"
        "INSERT INTO public.notes (id, user_id, title, content) "
        "SELECT id, '" +
        user +
        "', 'Note ' || g, 'Contenu de la note ' || g FROM bench_ids WHERE g % 2 = 0;"
        "INSERT INTO public.embeddings (user_id, resource_type, resource_id, model, dimensions, "
        "embedding) "
        "SELECT '" +
        user + "', CASE WHEN g % 2 = 0 THEN 'note' ELSE 'task' END, id, '" + model +
        "', 384, (SELECT array_agg((random() - 0.5)::real) FROM generate_series(1, 384) WHERE g > "
        "0) "
        "FROM bench_ids;");
    if (!setup) return fail(setup.error().message);

    db::Pool pool(*conninfo, 4);
    api::ApiService service(pool, *secrets, {}, 1e9, 1e9);  // no rate limit in the way
    auto now = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    std::string token = auth::sign_jwt({{"sub", user},
                                        {"role", "authenticated"},
                                        {"aud", "authenticated"},
                                        {"exp", now + 3600},
                                        {"iat", now}},
                                       secrets->jwt_secret);
    auto request = [&](int i) {
        http::Request r;
        r.method = "POST";
        r.path = "/api/search/semantic";
        r.headers["authorization"] = "Bearer " + token;
        // A different query each time, so the search cache never answers.
        r.body = R"({"query":"réunion budget trimestriel )" + std::to_string(i) +
                 R"(","resourceType":"both","matchThreshold":0,"matchCount":20})";
        return r;
    };
    auto first = service.handle(request(-1));  // loads the vectors into the cache
    if (first.status != 200)
        return fail("search answered " + std::to_string(first.status) + ": " + first.body);

    // The floor: the same vectors, already in memory, scored by a plain loop into a bounded
    // min-heap per resource type with the same dot-product kernel, the two merged into the best.
    auto loaded = api::sql::load_vectors(**conn, user, model);
    if (!loaded) return fail(loaded.error().message);
    const std::size_t dim = loaded->dimension;
    using Hit = std::pair<float, const std::string*>;
    auto bare_scan = [&](int i) {
        auto q = ai::local::embed("réunion budget trimestriel " + std::to_string(i));
        std::vector<Hit> all;
        for (const auto* set : {&loaded->tasks, &loaded->notes}) {
            std::vector<Hit> best;
            const float* m = set->matrix.data();
            for (std::size_t row = 0; row < set->ids.size(); ++row) {
                float s = ai::local::dot(m + row * dim, q.data(), dim);
                if (best.size() < k_match_count) {
                    best.push_back({s, &set->ids[row]});
                    std::push_heap(best.begin(), best.end(), std::greater<>());
                } else if (s > best.front().first) {
                    std::pop_heap(best.begin(), best.end(), std::greater<>());
                    best.back() = {s, &set->ids[row]};
                    std::push_heap(best.begin(), best.end(), std::greater<>());
                }
            }
            all.insert(all.end(), best.begin(), best.end());
        }
        std::sort(all.begin(), all.end(), std::greater<>());
        all.resize(std::min<std::size_t>(all.size(), k_match_count));
        return all;
    };

    // Endpoint and floor alternate query by query (in alternating order), so both see the same
    // machine state and the ratio is not skewed by load changing between two long phases.
    std::vector<double> endpoint_ms, floor_ms;
    auto timed = [](auto&& work) {
        auto t0 = clock_type::now();
        auto out = work();
        return std::pair{std::chrono::duration<double, std::milli>(clock_type::now() - t0).count(),
                         std::move(out)};
    };
    for (int i = 0; i < k_queries; ++i) {
        auto run_endpoint = [&] { return timed([&] { return service.handle(request(i)); }); };
        auto run_floor = [&] { return timed([&] { return bare_scan(i); }); };
        std::pair<double, http::Response> endpoint;
        std::pair<double, std::vector<Hit>> bare;
        if (i % 2 == 0) {
            endpoint = run_endpoint();
            bare = run_floor();
        } else {
            bare = run_floor();
            endpoint = run_endpoint();
        }
        endpoint_ms.push_back(endpoint.first);
        floor_ms.push_back(bare.first);
        // Outside the timings: the endpoint must answer exactly the floor's best rows.
        if (endpoint.second.status != 200)
            return fail("search answered " + std::to_string(endpoint.second.status));
        auto answer = boost::json::parse(endpoint.second.body).as_object();
        std::vector<std::string> got, want;
        for (const char* list : {"tasks", "notes"})
            for (const auto& r : answer.at(list).as_array())
                got.emplace_back(r.as_object().at("id").as_string());
        for (const auto& [score, id] : bare.second) want.push_back(*id);
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        if (got != want || answer.at("totalResults").as_int64() != k_match_count)
            return fail("query " + std::to_string(i) +
                        ": the endpoint's results differ from the scan");
    }

    double e50 = percentile(endpoint_ms, 0.5), e99 = percentile(endpoint_ms, 0.99);
    double f50 = percentile(floor_ms, 0.5), f99 = percentile(floor_ms, 0.99);
    std::printf("semantic search over %d vectors, %d queries, answers identical to the scan\n",
                k_vectors, k_queries);
    std::printf("  endpoint : p50 %.2f ms  p99 %.2f ms\n", e50, e99);
    std::printf("  bare scan: p50 %.2f ms  p99 %.2f ms\n", f50, f99);
    std::printf("  ratio    : p50 %.2fx  p99 %.2fx (goal: within 2x)\n", e50 / f50, e99 / f99);
    pool.close_all();
    return 0;
}
