// Semantic search over 100,000 stored vectors of one user: latency through the /api/ handler
// (token check, rate limit, search cache lookup, query embedding, cached vectors, top-k scan,
// result rows, log and cache writes) against the floor, a bare scan of the same vectors in a
// tight loop. Runs its own throwaway PostgreSQL cluster. Prints p50/p99 of both and the ratio.
#include <sodium.h>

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
    auto setup = (*conn)->exec_script(
        "INSERT INTO auth.users (id, email) VALUES ('" + user +
        "', 'bench@example.com');"
        "INSERT INTO public.embeddings (user_id, resource_type, resource_id, model, dimensions, "
        "embedding) "
        "SELECT '" +
        user + "', CASE WHEN g % 2 = 0 THEN 'note' ELSE 'task' END, gen_random_uuid(), '" + model +
        "', 384, (SELECT array_agg((random() - 0.5)::real) FROM generate_series(1, 384) WHERE g > "
        "0) "
        "FROM generate_series(1, " +
        std::to_string(k_vectors) + ") g;");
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

    std::vector<double> endpoint_ms;
    for (int i = 0; i < k_queries; ++i) {
        auto t0 = clock_type::now();
        auto res = service.handle(request(i));
        endpoint_ms.push_back(
            std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
        if (res.status != 200) return fail("search answered " + std::to_string(res.status));
    }

    // The floor: the same vectors, already in memory, scored by a plain loop.
    auto loaded = api::sql::load_vectors(**conn, user, model);
    if (!loaded) return fail(loaded.error().message);
    const std::size_t dim = loaded->dimension;
    std::vector<double> floor_ms;
    float sink = 0;
    for (int i = 0; i < k_queries; ++i) {
        auto t0 = clock_type::now();
        auto q = ai::local::embed("réunion budget trimestriel " + std::to_string(i));
        for (const auto* set : {&loaded->tasks, &loaded->notes}) {
            // The same dot-product kernel as the service, and a bounded min-heap of the best.
            std::vector<float> best;
            const float* m = set->matrix.data();
            for (std::size_t row = 0; row < set->ids.size(); ++row) {
                float s = ai::local::dot(m + row * dim, q.data(), dim);
                if (best.size() < k_match_count) {
                    best.push_back(s);
                    std::push_heap(best.begin(), best.end(), std::greater<>());
                } else if (s > best.front()) {
                    std::pop_heap(best.begin(), best.end(), std::greater<>());
                    best.back() = s;
                    std::push_heap(best.begin(), best.end(), std::greater<>());
                }
            }
            sink += best.front();
        }
        floor_ms.push_back(
            std::chrono::duration<double, std::milli>(clock_type::now() - t0).count());
    }

    double e50 = percentile(endpoint_ms, 0.5), e99 = percentile(endpoint_ms, 0.99);
    double f50 = percentile(floor_ms, 0.5), f99 = percentile(floor_ms, 0.99);
    std::printf("semantic search over %d vectors, %d queries (checksum %.3f)\n", k_vectors,
                k_queries, sink);
    std::printf("  endpoint : p50 %.2f ms  p99 %.2f ms\n", e50, e99);
    std::printf("  bare scan: p50 %.2f ms  p99 %.2f ms\n", f50, f99);
    std::printf("  ratio    : p50 %.2fx  p99 %.2fx (goal: within 2x)\n", e50 / f50, e99 / f99);
    pool.close_all();
    return 0;
}
