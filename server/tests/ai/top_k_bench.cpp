// Top-k cosine search over 100,000 embeddings of dimension 384: the floor is the bare scoring loop
// (every dot product with the library's kernel, best row only), against the library's top_k; a
// one-accumulator loop shows what the kernel's split sums buy. Compare times within one run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "embedding.hpp"

namespace {

using orvanta::ai::local::k_embedding_dimension;

// With 384 floats per row, the matrix holds 38,400,000 floats, about 154 MB.
constexpr std::size_t k_rows = 100'000;

// matrix stores the rows back to back, with row r starting at r × k_embedding_dimension; query has
// one row's length.
struct corpus {
    std::vector<float> matrix;
    std::vector<float> query;
};

// Unit-length random rows, like stored embeddings.
const corpus& shared_corpus() {
    // Built once on first use and shared by all three benchmarks. The fixed seed 42 gives the same
    // data each run.
    static const corpus c = [] {
        corpus out;
        std::mt19937 rng(42);
        std::normal_distribution<float> normal;
        // Normal samples are scaled to unit length, so a dot product with the query equals their
        // cosine similarity.
        auto unit = [&](std::size_t n) {
            std::vector<float> v(n);
            float norm = 0;
            for (float& x : v) {
                x = normal(rng);
                norm += x * x;
            }
            for (float& x : v) x /= std::sqrt(norm);
            return v;
        };
        for (std::size_t r = 0; r < k_rows; ++r) {
            auto v = unit(k_embedding_dimension);
            out.matrix.insert(out.matrix.end(), v.begin(), v.end());
        }
        out.query = unit(k_embedding_dimension);
        return out;
    }();
    return c;
}

void BM_NaiveOneAccumulatorLoop(benchmark::State& state) {
    const auto& c = shared_corpus();
    for (auto _ : state) {
        // Starting at -2, below any cosine of unit vectors, means the first row always becomes the
        // best.
        float best = -2;
        std::size_t best_row = 0;
        for (std::size_t r = 0; r < k_rows; ++r) {
            const float* row = c.matrix.data() + r * k_embedding_dimension;
            float s = 0;
            for (std::size_t i = 0; i < k_embedding_dimension; ++i) s += row[i] * c.query[i];
            if (s > best) {
                best = s;
                best_row = r;
            }
        }
        // Marks the result as used, so the compiler cannot drop the scoring loop.
        benchmark::DoNotOptimize(best_row);
    }
    // Throughput counts scored rows, so items per second compare directly across the three
    // benchmarks.
    state.SetItemsProcessed(state.iterations() * k_rows);
}
BENCHMARK(BM_NaiveOneAccumulatorLoop)->Unit(benchmark::kMillisecond);

void BM_ScoringLoopFloor(benchmark::State& state) {
    const auto& c = shared_corpus();
    for (auto _ : state) {
        float best = -2;
        std::size_t best_row = 0;
        for (std::size_t r = 0; r < k_rows; ++r) {
            // The same scan as above, with the library's dot kernel in place of the single running
            // sum.
            float s = orvanta::ai::local::dot(c.matrix.data() + r * k_embedding_dimension,
                                              c.query.data(), k_embedding_dimension);
            if (s > best) {
                best = s;
                best_row = r;
            }
        }
        benchmark::DoNotOptimize(best_row);
    }
    state.SetItemsProcessed(state.iterations() * k_rows);
}
BENCHMARK(BM_ScoringLoopFloor)->Unit(benchmark::kMillisecond);

void BM_LibraryTopK(benchmark::State& state) {
    const auto& c = shared_corpus();
    // k comes from the registered argument: 1, 20 or 100.
    auto k = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        auto hits = orvanta::ai::local::top_k(c.matrix, k_embedding_dimension, c.query, k);
        // Passing the hits' data pointer keeps the call and its result alive under optimisation.
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(state.iterations() * k_rows);
}
BENCHMARK(BM_LibraryTopK)->Arg(1)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
