// Object files: temporary writes, atomic placement and undo.
#include "storage/disk.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvanta::storage {
namespace fs = std::filesystem;

namespace {

constexpr const char* k_scratch_folder = ".tmp";  // not a valid bucket id, so never a bucket's

// Uses lstat, so a symbolic link at the path reports its own inode rather than its target's; 0
// when the path is absent, which never matches a recorded placement because the undo skips steps
// whose placed_inode is 0.
ino_t inode_of(const fs::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

// The moved-from object is left with an empty path, so only the new owner unlinks the file.
TempFile::TempFile(TempFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_inode(other.m_inode) {
    other.m_path.clear();
}

// The path is empty after a move or after place() renamed the file into position, so a placed
// object is never deleted here.
TempFile::~TempFile() {
    if (!m_path.empty()) ::unlink(m_path.c_str());
}

fs::path DiskStore::object_path(const ObjectRef& ref) const {
    return m_root / ref.bucket / ref.name;
}

fs::path DiskStore::scratch_folder() const { return m_root / k_scratch_folder; }

// 16 random bytes become 32 hex characters plus the terminating NUL that sodium_bin2hex writes,
// hence the 33-byte buffer; the folder is neither created nor checked for the name.
fs::path DiskStore::scratch_path() const {
    unsigned char random[16];
    randombytes_buf(random, sizeof random);
    char hex[sizeof random * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, random, sizeof random);
    return scratch_folder() / hex;
}

Expected<fs::path, std::string> DiskStore::fresh_scratch_path() const {
    std::error_code ec;
    fs::create_directories(scratch_folder(), ec);
    if (ec) return unexpected("cannot create the temporary folder: " + ec.message());
    return scratch_path();
}

// On an open or fstat failure no TempFile exists yet, so the moved file is unlinked by hand; from
// the TempFile's construction on, a failing fsync return lets its destructor remove the file.
Expected<TempFile, std::string> DiskStore::take_temp(http::SpooledBody& body) const {
    auto path = fresh_scratch_path();
    if (!path) return unexpected(path.error());
    if (!body.move_to(*path))
        return unexpected("cannot move " + body.path().string() + " to " + path->string());
    // O_NOFOLLOW makes the open fail on a symbolic link instead of reading through it.
    int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        std::string why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        ::unlink(path->c_str());
        return unexpected("cannot open " + path->string() + ": " + why);
    }
    TempFile file(*path, st.st_ino);
    bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    if (!flushed) return unexpected("cannot flush " + path->string() + ": " + std::strerror(errno));
    return file;
}

Expected<TempFile, std::string> DiskStore::write_temp(std::string_view bytes) const {
    auto made = fresh_scratch_path();
    if (!made) return unexpected(made.error());
    const fs::path& path = *made;
    // O_EXCL makes a name collision fail rather than overwrite another file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return unexpected("cannot create " + path.string() + ": " + std::strerror(errno));
    struct stat st {};
    ::fstat(fd, &st);
    // Built before the write loop so that every failing return below unlinks the partial file
    // through the destructor.
    TempFile file(path, st.st_ino);
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::string why = std::strerror(errno);
            ::close(fd);
            return unexpected("cannot write " + path.string() + ": " + why);
        }
        done += static_cast<std::size_t>(n);
    }
    bool flushed = ::fsync(fd) == 0;
    // close is checked too, since it can report a write error the kernel deferred.
    bool closed = ::close(fd) == 0;
    if (!flushed || !closed)
        return unexpected("cannot flush " + path.string() + ": " + std::strerror(errno));
    return file;
}

Expected<std::string, int> DiskStore::read(const ObjectRef& ref) const {
    fs::path path = object_path(ref);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return unexpected(errno);
    struct stat st {};
    // A directory or other non-regular file is answered as absent.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return unexpected(ENOENT);
    }
    std::string out(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < out.size()) {
        ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            return unexpected(err);
        }
        // A file that shrank after fstat ends the loop early and resize trims the string.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    return out;
}

PlaceError FileChange::place(TempFile& file, const fs::path& target) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        // A file where a folder of the name should be.
        if (ec == std::errc::not_a_directory || ec == std::errc::file_exists)
            return PlaceError::conflict;
        spdlog::error("storage: cannot create {}: {}", target.parent_path().string(), ec.message());
        return PlaceError::io;
    }
    // The inode lets the undo remove the target only while it is still the file placed here.
    Step step{target, {}, file.m_inode};
    struct stat st {};
    if (::lstat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return PlaceError::conflict;  // a folder of that name
        step.backup = m_disk.scratch_path();
        // A hard link keeps the old bytes under the backup name while the rename below swaps the
        // target in one step, so readers never see the path missing.
        if (::link(target.c_str(), step.backup.c_str()) != 0) {
            spdlog::error("storage: cannot set {} aside: {}", target.string(),
                          std::strerror(errno));
            return PlaceError::io;
        }
    }
    if (::rename(file.m_path.c_str(), target.c_str()) != 0) {
        int err = errno;
        if (!step.backup.empty()) ::unlink(step.backup.c_str());
        if (err == ENOTDIR || err == EISDIR) return PlaceError::conflict;
        spdlog::error("storage: cannot place {}: {}", target.string(), std::strerror(err));
        return PlaceError::io;
    }
    // The temporary name no longer exists after the rename, so the TempFile must not unlink
    // anything.
    file.m_path.clear();
    m_steps.push_back(std::move(step));
    return PlaceError::none;
}

bool FileChange::remove(const fs::path& target) {
    fs::path backup = m_disk.scratch_path();
    std::error_code ec;
    // Any error is left to the rename, which then fails.
    fs::create_directories(backup.parent_path(), ec);
    // A missing target is an ordinary false result and is not logged.
    if (::rename(target.c_str(), backup.c_str()) != 0) {
        if (errno != ENOENT)
            spdlog::error("storage: cannot remove {}: {}", target.string(), std::strerror(errno));
        return false;
    }
    m_steps.push_back({target, backup, 0});
    return true;
}

void FileChange::keep() {
    // Setting this flag stops the destructor from undoing; backups that fail to unlink are
    // ignored.
    m_kept = true;
    for (const auto& s : m_steps)
        if (!s.backup.empty()) ::unlink(s.backup.c_str());
}

FileChange::~FileChange() {
    if (m_kept) return;
    // Steps are undone newest first, so a target placed twice gets its oldest content back:
    // placing A over X and then B over A restores A, then X.
    for (auto it = m_steps.rbegin(); it != m_steps.rend(); ++it) {
        if (!it->backup.empty()) {
            ::rename(it->backup.c_str(), it->target.c_str());
        } else if (it->placed_inode != 0 && inode_of(it->target) == it->placed_inode) {
            ::unlink(it->target.c_str());
        }
    }
}

}  // namespace orvanta::storage
