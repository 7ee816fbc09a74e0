// Object names the file store accepts and refuses, bucket ids, and folder ownership: a name
// that passes must be unable to leave its bucket's folder once joined to it.
#include "storage/object_name.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvanta::storage;

TEST(ObjectName, AcceptsOrdinaryNames) {
    const std::vector<std::string> names = {
        "6f1c2b7e-0d7a-4a36-9a0e-2f1f0b1c9d11/3d0c7a3e-1b2c-4d5e-8f90-a1b2c3d4e5f6.webm",
        "user/notes/Meeting (2) final.webm",
        "u/a.b.c",
        "u/..hidden",
        "u/file..webm",
        std::string(255, 'a') + "/" + std::string(255, 'b')};
    for (const auto& name : names) EXPECT_EQ(name_fault(name), std::nullopt) << name;
}

TEST(ObjectName, RefusesNamesThatCouldLeaveTheFolderOrHideBytes) {
    const std::string cases[] = {
        "",
        "..",
        "../secrets",
        "u/../../etc/passwd",
        "u/./a",
        "/abs/path",
        "u//a",
        "u/a/",
        "u\\..\\a",
        std::string("u/a\0b", 5),
        "u/a\nb",
        "u/caf\xc3\xa9",
        "u/a?b",
        "u/a#b",
        "u/a%2e%2e",
        std::string(1025, 'a'),
        std::string(256, 'a') + "/b",
    };
    for (const auto& name : cases) EXPECT_NE(name_fault(name), std::nullopt) << name;
}

TEST(ObjectName, OwnershipNeedsTheWholeFirstSegment) {
    EXPECT_TRUE(owned_by("abc/x.webm", "abc"));
    EXPECT_TRUE(owned_by("abc/d/x.webm", "abc"));
    EXPECT_FALSE(owned_by("abcd/x.webm", "abc"));
    EXPECT_FALSE(owned_by("abc", "abc"));
    EXPECT_FALSE(owned_by("abc/", "abc"));
    EXPECT_FALSE(owned_by("x/abc/y", "abc"));
    EXPECT_FALSE(owned_by("/x.webm", ""));
}

TEST(ObjectName, SplitsRoutesAndChecksBucketIds) {
    auto ref = split_route("voice-notes/u%201/a%20b.webm");
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->bucket, "voice-notes");
    EXPECT_EQ(ref->name, "u 1/a b.webm");
    auto bucket_only = split_route("voice-notes");
    ASSERT_TRUE(bucket_only);
    EXPECT_EQ(bucket_only->name, "");
    for (const char* bad : {"", "../x", ".tmp/x", "Voice/x", "a%2fb%zz", "-x/y"})
        EXPECT_FALSE(split_route(bad)) << bad;
    // An encoded traversal decodes into a name that the name check then refuses.
    auto encoded = split_route("voice-notes/u/%2e%2e/%2e%2e/x");
    ASSERT_TRUE(encoded);
    EXPECT_NE(name_fault(encoded->name), std::nullopt);
}
