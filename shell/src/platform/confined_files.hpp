// File access on a page's behalf, confined to the program's own folders (data, cache, temporary).
// A path is taken only when it lies lexically under one of them, and it is resolved beneath that
// folder without following any symbolic link (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS),
// so neither "..", nor a link planted inside, nor a swap while opening leads anywhere else.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta::platform {

/// Refusal of a path; the message says why, naming the path.
class confinement_error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// An open file descriptor, closed with its owner.
class unique_fd {
  public:
    explicit unique_fd(int fd = -1) : m_fd(fd) {}
    ~unique_fd();
    unique_fd(unique_fd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    unique_fd& operator=(unique_fd&& other) noexcept;
    int get() const { return m_fd; }

  private:
    int m_fd;
};

class confined_folders {
  public:
    /// `roots` are absolute folders; they must exist when a path under them is opened.
    explicit confined_folders(std::vector<std::filesystem::path> roots);

    const std::vector<std::filesystem::path>& roots() const { return m_roots; }

    /// The whole content of the regular file at `path`, at most `max_bytes` long.
    std::string read_file(std::string_view path, std::size_t max_bytes) const;

    /// The folder at `path` (created with its missing parents when `create`), opened for use as
    /// the base of openat/unlinkat.
    unique_fd open_folder(std::string_view path, bool create) const;

  private:
    struct located {
        const std::filesystem::path* root;
        std::filesystem::path relative;
    };
    located locate(std::string_view path) const;

    std::vector<std::filesystem::path> m_roots;
};

}  // namespace orvanta::platform
