// Spooled request bodies: a private file per body, mapped once written, unlinked at the end.
#include "http/spooled_body.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace orvanta::http {
namespace fs = std::filesystem;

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

SpooledBody::~SpooledBody() {
    if (m_data) ::munmap(const_cast<char*>(m_data), m_size);
    ::unlink(m_path.c_str());
}

bool SpooledBody::map() {
    int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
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
