// Resolution table: request addresses → candidate keys, and keys → content types.
#include "assets/asset_paths.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvanta::assets {
namespace {

using keys = std::vector<std::string>;

// The result whenever a request cannot name a page of its own.
const keys k_entry_only{"/index.html"};

// Mirrors the four-key order of candidate_keys, so any reordering there fails every route case at
// once.
keys route(const std::string& key) {
    return {key, key + ".html", key + "/index.html", "/index.html"};
}

// One address and the exact key list candidate_keys must return for it.
struct resolution_case {
    std::string address;
    keys expected;
};

class candidate_keys_test : public testing::TestWithParam<resolution_case> {};

// Vector equality checks order as well as content, which matters because lookup stops at the first
// key found.
TEST_P(candidate_keys_test, lists_keys_in_lookup_order) {
    // Streams the address into the failure message so that a broken case is named.
    EXPECT_EQ(candidate_keys(GetParam().address), GetParam().expected) << GetParam().address;
}

// Traces: "/login//" loses one slash, leaving "login/", whose empty last segment is unsafe.
// "/#/../../etc/passwd" is cut at "#" and becomes the root. "/%2e%2e/secret" decodes to "..",
// which is_safe catches, not the decoder. "/%2541" decodes once, to "%41". The query
// "?_rsc=abc/../x" is dropped before any checks. "/" plus 1024 'a' is exactly k_max_path_bytes and
// passes the strict greater-than test; 1025 fails it.
INSTANTIATE_TEST_SUITE_P(
    addresses, candidate_keys_test,
    testing::Values(
        // The root and the entry page.
        resolution_case{"orvanta://localhost/", k_entry_only},
        resolution_case{"orvanta://localhost", k_entry_only}, resolution_case{"/", k_entry_only},
        resolution_case{"", k_entry_only},
        resolution_case{"orvanta://localhost/index.html", route("/index.html")},
        // A route with and without the trailing slash; only one slash is removed.
        resolution_case{"orvanta://localhost/login", route("/login")},
        resolution_case{"orvanta://localhost/login/", route("/login")},
        resolution_case{"/admin/database/", route("/admin/database")},
        resolution_case{"/login//", k_entry_only},
        // Keys are case-sensitive: capitals are looked up as written.
        resolution_case{"/LOGIN", route("/LOGIN")},
        // Query and fragment never reach the lookup, even when they hold slashes or escapes.
        resolution_case{"/tasks/index.txt?_rsc=abc/../x", route("/tasks/index.txt")},
        resolution_case{"orvanta://localhost/notes?id=42#top", route("/notes")},
        resolution_case{"/#/../../etc/passwd", k_entry_only},
        resolution_case{"/?%00", k_entry_only},
        // Percent-encoding is decoded once.
        resolution_case{"/assets/demo/Orvanta%20Demo.mp4", route("/assets/demo/Orvanta Demo.mp4")},
        resolution_case{"/caf%C3%A9", route("/caf\xC3\xA9")},
        resolution_case{"/%2541", route("/%41")},
        // Dot segments, empty segments, encoded separators, NUL and bad escapes: entry page only.
        resolution_case{"/../etc/passwd", k_entry_only},
        resolution_case{"/tasks/../../secret", k_entry_only},
        resolution_case{"/%2e%2e/secret", k_entry_only},
        resolution_case{"/./index.html", k_entry_only}, resolution_case{"/..", k_entry_only},
        resolution_case{"/tasks%2Findex.html", k_entry_only},
        resolution_case{"/tasks%2findex.html", k_entry_only},
        resolution_case{"/tasks%5Cindex.html", k_entry_only},
        resolution_case{"/a\\b", k_entry_only}, resolution_case{"/a%00b", k_entry_only},
        resolution_case{std::string("/a\0b", 4), k_entry_only},
        resolution_case{"/a%0Ab", k_entry_only}, resolution_case{"/bad%zz", k_entry_only},
        resolution_case{"/bad%4", k_entry_only}, resolution_case{"/bad%", k_entry_only},
        // Another origin never resolves to a page of its own.
        resolution_case{"orvanta://localhostile/login", k_entry_only},
        resolution_case{"https://example.com/login", k_entry_only},
        // Overlong paths: the limit itself still resolves, one byte more does not.
        resolution_case{"/" + std::string(k_max_path_bytes, 'a'),
                        route("/" + std::string(k_max_path_bytes, 'a'))},
        resolution_case{"/" + std::string(k_max_path_bytes + 1, 'a'), k_entry_only},
        resolution_case{"/" + std::string(100000, 'a'), k_entry_only}));

TEST(request_path, strips_origin_slashes_and_decodes) {
    EXPECT_EQ(request_path("orvanta://localhost/tasks/?x=1"), "tasks");
    EXPECT_EQ(request_path("orvanta://localhost/"), "");
    EXPECT_EQ(request_path("/a%20b/c"), "a b/c");
    EXPECT_EQ(request_path("/a%00b"), std::nullopt);
    EXPECT_EQ(request_path("/a%2Fb"), std::nullopt);
    EXPECT_EQ(request_path("/a%G0"), std::nullopt);
}

// Covers names with several dots (the last one decides), upper-case extensions, a dot-file whose
// name after the dot is an unknown extension, a dot in a folder name, and a trailing dot.
TEST(content_type, follows_the_extension) {
    const std::vector<std::pair<std::string, std::string>> table{
        {"/index.html", "text/html; charset=utf-8"},
        {"/tasks/index.html", "text/html; charset=utf-8"},
        {"/index.txt", "text/plain; charset=utf-8"},
        {"/tasks/__next.tasks.txt", "text/plain; charset=utf-8"},
        {"/sw.js", "text/javascript; charset=utf-8"},
        {"/assets/index-3f9a.js", "text/javascript; charset=utf-8"},
        {"/assets/index-3f9a.css", "text/css; charset=utf-8"},
        {"/manifest.json", "application/json"},
        {"/manifest.webmanifest", "application/manifest+json"},
        {"/icon.svg", "image/svg+xml"},
        {"/icon-192x192.png", "image/png"},
        {"/favicon.ico", "image/x-icon"},
        {"/fonts/Inter-Bold.woff", "font/woff"},
        {"/fonts/Inter-Bold.woff2", "font/woff2"},
        {"/assets/demo/Orvanta.mp4", "video/mp4"},
        {"/assets/LOGO.SVG", "image/svg+xml"},
        {"/config.js", "text/javascript; charset=utf-8"},
        {"/sw.manual.js.bak", "application/octet-stream"},
        {"/downloads/.gitkeep", "application/octet-stream"},
        {"/downloads/orvanta.AppImage", "application/octet-stream"},
        {"/README", "application/octet-stream"},
        {"/dir.js/file", "application/octet-stream"},
        {"/trailing.", "application/octet-stream"},
    };
    // The failure output names the key, so a mismatch in this table can be located.
    for (const auto& [key, type] : table) EXPECT_EQ(content_type(key), type) << key;
}

}  // namespace
}  // namespace orvanta::assets
