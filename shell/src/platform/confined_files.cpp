// openat2 resolution beneath a root; every refusal names the path it refuses.
#include "platform/confined_files.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvanta::platform {
namespace fs = std::filesystem;

namespace {

// Wraps the path in single quotes, and every refusal message built with it names the path; the
// test checks that each refusal contains the path it was given.
std::string quoted(std::string_view path) { return "'" + std::string(path) + "'"; }

// One step beneath `dir`: no "..", no symbolic link (nor /proc magic link) anywhere on the way.
int open_beneath(int dir, const fs::path& relative, int flags, mode_t mode = 0) {
    // Value-initialized so that every open_how field not set below stays zero.
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    // openat2 rejects a nonzero mode unless the flags create a file, so the mode is passed only
    // with O_CREAT.
    how.mode = (flags & O_CREAT) ? mode : 0;
    // RESOLVE_BENEATH fails any step that would leave `dir` with EXDEV, and the two no-link flags
    // fail any link met on the way with ELOOP.
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(syscall(SYS_openat2, dir, relative.c_str(), &how, sizeof how));
}

[[noreturn]] void refuse(std::string_view path, int error) {
    // These are the two errors the resolve flags produce, so they get the confinement wording; any
    // other errno, such as ENOENT, is reported with its strerror text.
    if (error == ELOOP || error == EXDEV) {
        throw confinement_error("path " + quoted(path) +
                                " passes through a symbolic link or leaves its folder");
    }
    throw confinement_error("cannot open " + quoted(path) + ": " + std::strerror(error));
}

unique_fd open_root(const fs::path& root, std::string_view path) {
    // O_PATH opens the root only as an anchor for openat2 and mkdirat; the root is reopened on
    // every call, so a missing root fails here.
    int fd = ::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) refuse(path, errno);
    return unique_fd(fd);
}

}  // namespace

unique_fd::~unique_fd() {
    // A default-built or moved-from owner holds -1 and closes nothing.
    if (m_fd >= 0) ::close(m_fd);
}

unique_fd& unique_fd::operator=(unique_fd&& other) noexcept {
    if (this != &other) {
        // The descriptor already held is closed before taking the other's; the self-check keeps
        // self-assignment from closing the descriptor it keeps.
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

confined_folders::confined_folders(std::vector<fs::path> roots) {
    // Roots are normalized once, so locate compares two normalized forms; "/x/./data" becomes
    // "/x/data".
    for (auto& root : roots) m_roots.push_back(root.lexically_normal());
}

confined_folders::located confined_folders::locate(std::string_view path) const {
    const fs::path given(path);
    if (path.empty() || !given.is_absolute()) {
        throw confinement_error("path " + quoted(path) + " must be absolute");
    }
    // Normalizing first settles "." and ".." by text alone: "/x/data/icons/../../secret.txt"
    // becomes "/x/secret.txt" and then lies under no root, while links are only met later by
    // openat2.
    const fs::path normal = given.lexically_normal();
    for (const auto& root : m_roots) {
        fs::path relative = normal.lexically_relative(root);
        // A result that is empty or starts with ".." means the path is not under this root; for
        // root "/x/data", "/x/data-evil/x.png" gives "../data-evil/x.png", so a shared name prefix
        // does not count. The root itself gives ".", which is accepted, and the first matching
        // root wins.
        if (relative.empty() || *relative.begin() == "..") continue;
        return {&root, relative};
    }
    throw confinement_error("path " + quoted(path) + " is outside the program's folders");
}

std::string confined_folders::read_file(std::string_view path, std::size_t max_bytes) const {
    auto [root, relative] = locate(path);
    unique_fd dir = open_root(*root, path);
    unique_fd file(open_beneath(dir.get(), relative, O_RDONLY | O_NOCTTY));
    if (file.get() < 0) refuse(path, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) refuse(path, errno);
    if (!S_ISREG(info.st_mode)) throw confinement_error("path " + quoted(path) + " is not a file");
    // The size comes from fstat on the opened descriptor, so the limit applies to the file
    // actually opened and is checked before any allocation.
    if (static_cast<std::uint64_t>(info.st_size) > max_bytes) {
        throw confinement_error("file " + quoted(path) + " is larger than " +
                                std::to_string(max_bytes) + " bytes");
    }
    std::string content(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    // EINTR retries the read; a file that shrank since fstat ends early and resize drops the
    // unread tail, while growth past st_size is never read.
    while (done < content.size()) {
        ssize_t got = ::read(file.get(), content.data() + done, content.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) refuse(path, errno);
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    content.resize(done);
    return content;
}

unique_fd confined_folders::open_folder(std::string_view path, bool create) const {
    auto [root, relative] = locate(path);
    unique_fd dir = open_root(*root, path);
    // Each component is opened beneath the one before it, so a link anywhere on the way is refused
    // at that step.
    for (const auto& part : relative) {
        if (part == ".") continue;
        // An existing entry, including a symbolic link, gives EEXIST and is left for open_beneath
        // to accept or refuse.
        if (create && ::mkdirat(dir.get(), part.c_str(), 0700) != 0 && errno != EEXIST) {
            refuse(path, errno);
        }
        unique_fd next(open_beneath(dir.get(), part, O_PATH | O_DIRECTORY));
        if (next.get() < 0) refuse(path, errno);
        // The move closes the previous level's descriptor, so only the last folder stays open.
        dir = std::move(next);
    }
    return dir;
}

}  // namespace orvanta::platform
