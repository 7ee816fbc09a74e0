// flock + abstract-namespace socket; the socket carries one fixed word and is checked by peer uid.
#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <glib-unix.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace orvanta::platform {
namespace {

// The only message a peer sends; listen compares the bytes it reads against it exactly, newline
// included.
constexpr std::string_view k_present = "present\n";

// sun_path[0] stays NUL from the zero initialization, which makes the address abstract; the name
// follows it, cut to the space that is left.
sockaddr_un address_of(const std::string& name, socklen_t& length) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Abstract namespace: a leading NUL, no file to clean up after a crash.
    std::memcpy(address.sun_path + 1, name.data(),
                std::min(name.size(), sizeof address.sun_path - 1));
    // In the abstract namespace the given length bounds the name, so it counts only the bytes
    // used: a 30-byte name gives the offset of sun_path plus 31. Both listen and notify_primary
    // build the address here, so the two always match.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                    std::min(name.size(), sizeof address.sun_path - 1));
    return address;
}

}  // namespace

std::string single_instance::socket_name(const std::filesystem::path& folder) {
    // Joining the folder's hash with the user id gives a different name for each data folder and
    // each user.
    return "orvanta-" + std::to_string(std::hash<std::string>{}(folder.string())) + "-" +
           std::to_string(getuid());
}

single_instance::single_instance(const std::filesystem::path& folder)
    : m_name(socket_name(folder)) {
    std::filesystem::create_directories(folder);
    // Only the flock on this file matters; its content is never read or written.
    int fd = open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open the instance lock in " + folder.string());
    // LOCK_NB makes a held lock fail at once instead of waiting; the lock lasts as long as
    // m_lock_fd stays open, and the kernel releases it when the process dies.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_lock_fd = fd;
        return;
    }
    // A later start keeps no descriptor, so m_lock_fd stays -1 and is_primary is false.
    close(fd);
    notify_primary();
}

single_instance::~single_instance() {
    // Removing the watch first stops the callback from running with a destroyed object or a closed
    // socket.
    if (m_watch) g_source_remove(m_watch);
    if (m_listen_fd >= 0) close(m_listen_fd);
    if (m_lock_fd >= 0) close(m_lock_fd);
}

void single_instance::notify_primary() const {
    // The primary may hold the lock a moment before it listens: retry for a short while.
    for (int attempt = 0; attempt < 40; ++attempt) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        socklen_t length = 0;
        sockaddr_un address = address_of(m_name, length);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            (void)!write(fd, k_present.data(), k_present.size());
            close(fd);
            return;
        }
        if (fd >= 0) close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    spdlog::warn("another instance holds the lock but does not answer");
}

void single_instance::listen(std::function<void()> on_present) {
    // Only the lock holder binds the name; in any other process this returns at once and
    // on_present is dropped.
    if (!is_primary()) return;
    m_on_present = std::move(on_present);
    m_listen_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    socklen_t length = 0;
    sockaddr_un address = address_of(m_name, length);
    // A failure is logged and leaves no watch; any socket already created stays in m_listen_fd,
    // and the destructor closes it.
    if (m_listen_fd < 0 || bind(m_listen_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(m_listen_fd, 4) != 0) {
        spdlog::warn("single-instance socket unavailable: {}", std::strerror(errno));
        return;
    }
    m_watch = g_unix_fd_add(
        m_listen_fd, G_IO_IN,
        [](int fd, GIOCondition, gpointer data) -> gboolean {
            auto* self = static_cast<single_instance*>(data);
            // The listening socket is nonblocking, so a wakeup with no pending connection fails
            // here and the watch stays in place.
            int peer = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0) return G_SOURCE_CONTINUE;
            ucred credentials{};
            socklen_t size = sizeof credentials;
            // SO_PEERCRED gives the uid of the connecting process, so a peer of another user is
            // read and closed but never triggers on_present.
            bool same_user = getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
                             credentials.uid == getuid();
            char word[16] = {};
            // A short blocking read: the peer writes its word right after connecting.
            timeval timeout{0, 200'000};
            // The accepted socket is blocking, so the timeout caps how long the main loop can wait
            // on a peer at 200 ms.
            setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            // A single read of at most 15 bytes, so a word split across reads or followed by more
            // bytes fails the comparison.
            ssize_t got = read(peer, word, sizeof word - 1);
            close(peer);
            if (same_user && got > 0 && std::string_view(word, got) == k_present &&
                self->m_on_present) {
                self->m_on_present();
            }
            // The watch is kept, so every later start is heard.
            return G_SOURCE_CONTINUE;
        },
        this);
}

}  // namespace orvanta::platform
