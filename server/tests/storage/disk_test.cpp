// A spooled upload becomes an object by moving its file: renamed when the spool shares the
// store's filesystem (the object is the very file that was written), copied when it does not,
// and in both cases nothing is left behind in the spool and the body's bytes stay readable.
#include "storage/disk.hpp"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

using namespace orvanta;
namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path path;
    explicit Folder(const fs::path& parent) {
        std::string name = (parent / "orvanta-disk-XXXXXX").string();
        path = ::mkdtemp(name.data());
    }
    ~Folder() { fs::remove_all(path); }
};

struct Stat {
    dev_t device;
    ino_t inode;
};

Stat stat_of(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return {st.st_dev, st.st_ino};
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// A spooled body in `folder` holding `bytes`, mapped as the listener leaves it.
std::shared_ptr<http::SpooledBody> spooled(const fs::path& folder, const std::string& bytes) {
    auto body = http::SpooledBody::create(folder);
    std::ofstream(body->path(), std::ios::binary) << bytes;
    EXPECT_TRUE(body->map());
    return body;
}

/// Places the spooled body as object u/a.webm of bucket b, as an upload does.
fs::path place(const storage::DiskStore& disk, http::SpooledBody& body) {
    auto temp = disk.take_temp(body);
    EXPECT_TRUE(temp) << temp.error();
    storage::ObjectRef ref{"b", "u/a.webm"};
    storage::FileChange change(disk);
    EXPECT_EQ(change.place(*temp, disk.object_path(ref)), storage::PlaceError::none);
    change.keep();
    return disk.object_path(ref);
}

}  // namespace

TEST(DiskStore, RenamesASpooledBodyOnTheStoresFilesystem) {
    ASSERT_GE(sodium_init(), 0);
    Folder root(fs::temp_directory_path());
    storage::DiskStore disk(root.path);
    const std::string bytes(300 * 1024, 'x');
    auto body = spooled(disk.scratch_folder(), bytes);
    const fs::path spool = body->path();
    const Stat before = stat_of(spool);

    fs::path object = place(disk, *body);
    EXPECT_EQ(stat_of(object).inode, before.inode);
    EXPECT_EQ(contents(object), bytes);
    EXPECT_EQ(body->bytes(), bytes);
    EXPECT_FALSE(fs::exists(spool));
    body.reset();
    EXPECT_EQ(contents(object), bytes);
    EXPECT_TRUE(fs::is_empty(disk.scratch_folder()));
}

TEST(DiskStore, CopiesASpooledBodyFromAnotherFilesystem) {
    ASSERT_GE(sodium_init(), 0);
    Folder root(fs::temp_directory_path());
    Folder elsewhere("/dev/shm");
    if (stat_of(root.path).device == stat_of(elsewhere.path).device)
        GTEST_SKIP() << "/dev/shm and the temporary folder share a filesystem here";
    storage::DiskStore disk(root.path);
    const std::string bytes = "a short recording";
    auto body = spooled(elsewhere.path, bytes);
    const fs::path spool = body->path();

    fs::path object = place(disk, *body);
    EXPECT_EQ(contents(object), bytes);
    EXPECT_EQ(body->bytes(), bytes);
    EXPECT_FALSE(fs::exists(spool));
    body.reset();
    EXPECT_EQ(contents(object), bytes);
    EXPECT_TRUE(fs::is_empty(elsewhere.path));
}
