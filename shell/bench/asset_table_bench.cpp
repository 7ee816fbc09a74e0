// Asset lookup + Brotli decompression from the packed table versus reading the same files from
// the export folder on disk (page cache warm: the floor a file-serving shell would pay).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "assets/asset_table.hpp"

namespace {

using orvanta::assets::front_end_table;

void packed_lookup_and_decompress(benchmark::State& state) {
    const auto& table = front_end_table();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& entry : table.entries) {
            const auto* found = orvanta::assets::find(table, entry.key);
            auto content = orvanta::assets::decompress(table, *found);
            benchmark::DoNotOptimize(content);
            bytes += content->size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void disk_read(benchmark::State& state) {
    const auto& table = front_end_table();
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (const auto& entry : table.entries) {
            std::ifstream in(std::string(ORVANTA_WEB_DIST) + std::string(entry.key),
                             std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            std::string text = std::move(content).str();
            benchmark::DoNotOptimize(text);
            bytes += text.size();
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

BENCHMARK(packed_lookup_and_decompress)->Unit(benchmark::kMicrosecond);
BENCHMARK(disk_read)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
