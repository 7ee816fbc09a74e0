// Spooled request bodies: a private file per body, mapped once written, unlinked at the end
// unless moved.
#include "http/spooled_body.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace orvanta::http {
namespace fs = std::filesystem;

// mkostemp replaces XXXXXX with a unique name and creates that file exclusively. The descriptor is
// closed at once, so only the name is kept. Null is returned when either the folder or the file
// cannot be made.
std::shared_ptr<SpooledBody> SpooledBody::create(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return nullptr;
    std::string name = (folder / "body-XXXXXX").string();
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    ::close(fd);
    return std::shared_ptr<SpooledBody>(new SpooledBody(name));
}

// The file is unmapped first. A moved file is left alone because it now lives under its new name.
SpooledBody::~SpooledBody() {
    if (m_data) ::munmap(const_cast<char*>(m_data), m_size);
    if (!m_moved) ::unlink(m_path.c_str());
}

bool SpooledBody::move_to(const fs::path& target) {
    if (m_moved) return false;
    // EXDEV is the only rename failure that falls back to copying. Any other error keeps the spool
    // file and returns false.
    if (::rename(m_path.c_str(), target.c_str()) != 0) {
        if (errno != EXDEV) return false;
        // Another filesystem: copied (never over an existing file), then the spool removed.
        std::error_code ec;
        // copy_file with default options fails when the target already exists.
        if (!fs::copy_file(m_path, target, ec)) {
            fs::remove(target, ec);  // a partial copy
            return false;
        }
        ::unlink(m_path.c_str());
    }
    // From here on, the destructor no longer unlinks and a second move returns false. An existing
    // mapping stays readable because it refers to the file's contents, not its name.
    m_moved = true;
    return true;
}

bool SpooledBody::map() {
    // O_NOFOLLOW refuses a symbolic link at the spool path.
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // An empty file is not mapped, since mmap rejects zero length. bytes() then stays empty and
    // map still returns true.
    if (ok && st.st_size > 0) {
        void* p =
            ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        ok = p != MAP_FAILED;
        if (ok) {
            m_data = static_cast<const char*>(p);
            m_size = static_cast<std::size_t>(st.st_size);
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace orvanta::http
