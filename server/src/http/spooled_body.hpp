// A request body written to a file as it arrives instead of being held in memory: uploads of
// many megabytes cost the service disk, not memory. Once complete, the file is mapped read-only
// so handlers read it like an in-memory body; it is removed when the last request holding it ends,
// unless a handler has moved it elsewhere to keep.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace orvanta::http {

class SpooledBody {
  public:
    /// A new empty file in `folder` (created when missing); null when the file cannot be made.
    static std::shared_ptr<SpooledBody> create(const std::filesystem::path& folder);

    SpooledBody(const SpooledBody&) = delete;
    SpooledBody& operator=(const SpooledBody&) = delete;
    ~SpooledBody();

    const std::filesystem::path& path() const { return m_path; }
    /// Maps the written file; false when it cannot be read back.
    bool map();
    /// The body's bytes, once mapped.
    std::string_view bytes() const { return {m_data, m_size}; }
    /// Gives the file up to `target` (a new name): renamed when on the same filesystem, else
    /// copied. The mapped bytes stay readable; false (and the file kept here) on failure.
    bool move_to(const std::filesystem::path& target);

  private:
    explicit SpooledBody(std::filesystem::path path) : m_path(std::move(path)) {}
    std::filesystem::path m_path;
    const char* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_moved = false;
};

}  // namespace orvanta::http
