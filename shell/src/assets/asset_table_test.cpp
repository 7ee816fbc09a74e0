// Packer round trip and resolution over real packed tables: the sample folder of tests/fixtures
// (packed at build time like the front end) and a folder that does not exist (an empty table).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "assets/asset_table.hpp"
#include "assets/resolver.hpp"

namespace orvanta::assets {

const packed_table& sample_table();
const packed_table& missing_table();

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

// Checks both directions: each file on disk decompresses to its own bytes, and the final set
// comparison catches packed entries with no file behind them.
TEST(packed_table, every_file_comes_back_byte_identical) {
    const fs::path root = ORVANTA_SAMPLE_DIST;
    std::set<std::string> on_disk;
    for (const auto& item : fs::recursive_directory_iterator(root)) {
        if (!item.is_regular_file()) continue;
        // generic_string always uses "/", so "sub dir/with space.css" under the root becomes the
        // key "/sub dir/with space.css".
        const std::string key = "/" + fs::relative(item.path(), root).generic_string();
        on_disk.insert(key);
        const packed_entry* entry = find(sample_table(), key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(decompress(sample_table(), *entry), read_file(item.path())) << key;
    }
    // The fixture must keep exercising the awkward cases: an empty file and binary bytes.
    EXPECT_TRUE(on_disk.contains("/empty.txt"));
    EXPECT_TRUE(on_disk.contains("/assets/noise.bin"));
    EXPECT_TRUE(on_disk.contains("/.gitkeep"));
    std::set<std::string> packed;
    for (const auto& entry : sample_table().entries) packed.insert(std::string(entry.key));
    EXPECT_EQ(packed, on_disk);
}

// find does no decoding or normalising. A missing leading slash, other case, a trailing slash or a
// percent escape all miss; only the literal spaced key hits.
TEST(packed_table, lookup_is_by_exact_key) {
    for (const char* key : {"index.html", "/index.htm", "/INDEX.HTML", "/index.html/", "/login", "",
                            "/", "/sub dir", "/sub%20dir/with%20space.css"}) {
        EXPECT_EQ(find(sample_table(), key), nullptr) << key;
    }
    EXPECT_NE(find(sample_table(), "/sub dir/with space.css"), nullptr);
}

TEST(packed_table, corrupt_bytes_are_refused) {
    const packed_entry* real = find(sample_table(), "/index.html");
    ASSERT_NE(real, nullptr);
    // Raising size by one leaves decoded one short of it. Cutting packed_size by one truncates the
    // stream. decompress refuses both.
    packed_entry longer = *real;
    longer.size += 1;
    EXPECT_EQ(decompress(sample_table(), longer), std::nullopt);
    packed_entry cut = *real;
    cut.packed_size -= 1;
    EXPECT_EQ(decompress(sample_table(), cut), std::nullopt);
}

struct resolve_case {
    const char* address;
    const char* key;  // nullptr: not found
    const char* type_prefix;
};

TEST(resolve, follows_the_lookup_order_and_falls_back_to_the_entry_page) {
    // "/login" misses "/login" and "/login.html" and is answered by "/login/index.html". "/LOGIN"
    // and "/settings" have no key of their own and fall back to the entry page, as do the refused
    // addresses at the end.
    const resolve_case cases[] = {
        {"orvanta://localhost/", "/index.html", "text/html"},
        {"orvanta://localhost/login", "/login/index.html", "text/html"},
        {"orvanta://localhost/login/", "/login/index.html", "text/html"},
        {"orvanta://localhost/LOGIN", "/index.html", "text/html"},
        {"orvanta://localhost/settings", "/index.html", "text/html"},
        {"orvanta://localhost/sw.js", "/sw.js", "text/javascript"},
        {"orvanta://localhost/fonts/sample.woff2?v=3", "/fonts/sample.woff2", "font/woff2"},
        {"orvanta://localhost/sub%20dir/with%20space.css", "/sub dir/with space.css", "text/css"},
        {"orvanta://localhost/empty.txt", "/empty.txt", "text/plain"},
        {"orvanta://localhost/../sample-dist/login/index.html", "/index.html", "text/html"},
        {"orvanta://localhost/login%2Findex.html", "/index.html", "text/html"},
        {"orvanta://localhost/login%00", "/index.html", "text/html"},
    };
    for (const auto& c : cases) {
        auto asset = resolve(sample_table(), c.address);
        ASSERT_TRUE(asset) << c.address;
        EXPECT_EQ(asset->key, c.key) << c.address;
        EXPECT_TRUE(asset->content_type.starts_with(c.type_prefix)) << c.address;
        // asset->key starts with "/". substr(1) drops it so that the path joins under the fixture
        // root instead of replacing it.
        EXPECT_EQ(asset->bytes, read_file(fs::path(ORVANTA_SAMPLE_DIST) / asset->key.substr(1)));
    }
}

TEST(resolve, an_empty_table_answers_not_found) {
    // With no entries, find matches nothing, so even the entry-page fallback misses and resolve
    // returns nullopt. "/x/../y" takes the unsafe-path branch to the same result.
    EXPECT_TRUE(missing_table().entries.empty());
    for (const char* address : {"orvanta://localhost/", "orvanta://localhost/login", "/x/../y"}) {
        EXPECT_EQ(resolve(missing_table(), address), std::nullopt) << address;
    }
}

}  // namespace
}  // namespace orvanta::assets
