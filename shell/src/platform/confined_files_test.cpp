// Confinement against a real file tree: a data folder and a cache folder under a temporary root,
// a secret file beside them, and links planted inside that point out (and in).
#include "platform/confined_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace orvanta::platform {
namespace {
namespace fs = std::filesystem;

// Every test builds a fresh tree: data and cache are the roots, secret.txt and data-evil lie
// beside them, and the links inside data point to a file outside, a file inside, the base folder,
// and a path through /proc.
struct tree : testing::Test {
    fs::path base;
    fs::path data, cache;

    void SetUp() override {
        // mkdtemp overwrites the trailing XXXXXX in place, so pattern must be a writable buffer,
        // and afterwards it holds the created folder's name.
        std::string pattern = (fs::temp_directory_path() / "orvanta-confined-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base = pattern;
        data = base / "data";
        cache = base / "cache";
        fs::create_directories(data / "icons");
        fs::create_directories(cache);
        // data-evil shares the leading text "data" with a root, which shows that locate compares
        // whole components rather than string prefixes.
        fs::create_directories(base / "data-evil");
        write(data / "icons" / "a.png", "inside");
        write(base / "secret.txt", "secret");
        write(base / "data-evil" / "x.png", "lookalike");
        fs::create_symlink(base / "secret.txt", data / "link-out.png");
        // link-in points inside the roots and must still be refused, because a link is refused
        // whatever its target.
        fs::create_symlink(data / "icons" / "a.png", data / "link-in.png");
        fs::create_symlink(base, data / "dir-out");
        fs::create_symlink("/proc/self/root/etc", data / "proc-out");
    }
    // remove_all deletes the links themselves and does not follow them to their targets.
    void TearDown() override { fs::remove_all(base); }

    static void write(const fs::path& file, const std::string& text) {
        std::ofstream(file) << text;
    }
    // Only data and cache are roots, so base and anything beside them lie outside.
    confined_folders folders() const { return confined_folders({data, cache}); }
};

TEST_F(tree, reads_files_inside_the_folders_only) {
    const std::pair<std::string, std::string> cases[] = {
        // path → content, or the words of the refusal
        {(data / "icons/a.png").string(), "inside"},
        {(data / "icons/./a.png").string(), "inside"},
        {(data / "x/../icons/a.png").string(), "inside"},
        {(base / "secret.txt").string(), "outside the program's folders"},
        {(data / "../secret.txt").string(), "outside the program's folders"},
        {(data / "icons/../../secret.txt").string(), "outside the program's folders"},
        {(base / "data-evil/x.png").string(), "outside the program's folders"},
        {"/etc/passwd", "outside the program's folders"},
        {"icons/a.png", "must be absolute"},
        {"", "must be absolute"},
        {(data / "link-out.png").string(), "symbolic link"},
        {(data / "link-in.png").string(), "symbolic link"},
        {(data / "dir-out/secret.txt").string(), "symbolic link"},
        {(data / "proc-out/passwd").string(), "symbolic link"},
        {(data / "icons").string(), "is not a file"},
        {(data / "missing.png").string(), "No such file"},
    };
    // Each case must either return exactly the expected content within the 1024-byte limit, or
    // throw a confinement_error whose message contains both the expected words and the path
    // itself.
    for (const auto& [path, expected] : cases) {
        try {
            EXPECT_EQ(folders().read_file(path, 1024), expected) << path;
        } catch (const confinement_error& error) {
            EXPECT_NE(std::string(error.what()).find(expected), std::string::npos)
                << path << " → " << error.what();
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
        }
    }
}

TEST_F(tree, refuses_files_larger_than_asked) {
    // a.png holds the 6 bytes "inside", which is more than the 3-byte limit.
    EXPECT_THROW(folders().read_file((data / "icons/a.png").string(), 3), confinement_error);
}

// data itself is allowed because it resolves to "."; cache/tray/deeper/still creates two missing
// levels beneath tray, which the case before it made.
TEST_F(tree, creates_folders_inside_and_refuses_the_rest) {
    const std::pair<fs::path, bool> cases[] = {
        {cache / "tray", true},
        {cache / "tray/deeper/still", true},
        {data, true},
        {base / "elsewhere", false},
        {data / "../elsewhere", false},
        {data / "dir-out/made-through-link", false},
        {data / "link-out.png/x", false},
    };
    for (const auto& [path, allowed] : cases) {
        if (allowed) {
            unique_fd dir = folders().open_folder(path.string(), true);
            EXPECT_GE(dir.get(), 0) << path;
            EXPECT_TRUE(fs::is_directory(path)) << path;
        } else {
            EXPECT_THROW(folders().open_folder(path.string(), true), confinement_error) << path;
        }
    }
    // The refused cases created nothing outside the roots, whether by "..", by a direct path, or
    // through dir-out, which would have put made-through-link in base.
    EXPECT_FALSE(fs::exists(base / "elsewhere"));
    EXPECT_FALSE(fs::exists(base / "made-through-link"));
    // Without create, the missing folder fails at open_beneath with ENOENT.
    EXPECT_THROW(folders().open_folder((cache / "not-made").string(), false), confinement_error);
}

}  // namespace
}  // namespace orvanta::platform
