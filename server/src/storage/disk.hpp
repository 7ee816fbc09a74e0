// Object bytes on disk: <root>/<bucket>/<name>, for names that passed name_fault(). New bytes go
// to a fsynced temporary file first and are renamed into place, so a reader sees the old file or
// the whole new one, never a half-written object. A FileChange groups the renames of one request
// and undoes them unless the request's transaction committed.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "http/spooled_body.hpp"
#include "storage/object_name.hpp"
#include "util/expected.hpp"

namespace orvanta::storage {

/// A temporary file holding an upload; removed on destruction unless it was placed.
class TempFile {
  public:
    TempFile(std::filesystem::path path, ino_t inode) : m_path(std::move(path)), m_inode(inode) {}
    TempFile(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    TempFile& operator=(TempFile&&) = delete;
    ~TempFile();

  private:
    friend class FileChange;
    std::filesystem::path m_path;
    ino_t m_inode;
};

class DiskStore {
  public:
    explicit DiskStore(std::filesystem::path root) : m_root(std::move(root)) {}

    /// Writes `bytes` to a new temporary file and flushes it to the disk.
    Expected<TempFile, std::string> write_temp(std::string_view bytes) const;
    /// The same for bytes already in a spooled body's file, which is moved rather than copied
    /// (renamed when the spool is on the store's filesystem).
    Expected<TempFile, std::string> take_temp(http::SpooledBody& body) const;
    /// The whole object, or the errno of the failure (ENOENT when absent).
    Expected<std::string, int> read(const ObjectRef& ref) const;

    std::filesystem::path object_path(const ObjectRef& ref) const;
    std::filesystem::path scratch_path() const;  // a fresh name in the temporary folder
    std::filesystem::path scratch_folder() const;

  private:
    /// scratch_path(), with the temporary folder created when missing.
    Expected<std::filesystem::path, std::string> fresh_scratch_path() const;
    std::filesystem::path m_root;
};

/// How placing a file went.
enum class PlaceError { none, conflict, io };

class FileChange {
  public:
    explicit FileChange(const DiskStore& disk) : m_disk(disk) {}
    FileChange(const FileChange&) = delete;
    FileChange& operator=(const FileChange&) = delete;
    ~FileChange();

    /// Renames `file` to `target`, setting aside any file it replaces. `conflict` when a folder
    /// or file in the way makes the path unusable.
    PlaceError place(TempFile& file, const std::filesystem::path& target);
    /// Sets `target` aside; true when it was there.
    bool remove(const std::filesystem::path& target);
    /// Makes the change final: the set-aside files are deleted.
    void keep();

  private:
    struct Step {
        std::filesystem::path target;
        std::filesystem::path backup;  // empty when nothing was set aside
        ino_t placed_inode = 0;        // 0 for a removal
    };
    const DiskStore& m_disk;
    std::vector<Step> m_steps;
    bool m_kept = false;
};

}  // namespace orvanta::storage
