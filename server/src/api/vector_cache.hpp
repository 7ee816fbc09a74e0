// The users' stored embeddings held in memory for search, so a query scans floats instead of
// reading every vector from PostgreSQL. This instance drops a user's entry when it writes their
// embeddings; other instances' writes are noticed when the entry is revalidated (a cheap count
// and newest-update check) at most k_revalidate_after after its last check.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvanta::api {

inline constexpr std::chrono::seconds k_revalidate_after{15};
/// Upper bound on cached floats across users (about 1 GiB); the least recently used go first.
inline constexpr std::size_t k_max_cached_floats = std::size_t(256) * 1024 * 1024;

struct VectorSet {
    std::vector<float> matrix;     // row-major, `dimension` floats per row
    std::vector<std::string> ids;  // resource id per row
};

struct UserVectors {
    std::size_t dimension = 0;
    VectorSet tasks, notes;
    std::string stamp;  // count and newest update when loaded
    std::size_t floats() const { return tasks.matrix.size() + notes.matrix.size(); }
};

class VectorCache {
  public:
    using clock = std::chrono::steady_clock;
    struct Found {
        std::shared_ptr<const UserVectors> vectors;
        bool fresh = false;  // checked less than k_revalidate_after ago
    };

    Found find(const std::string& user, const std::string& model, clock::time_point now);
    /// Marks the entry checked now (its stamp still matched).
    void touch(const std::string& user, const std::string& model, clock::time_point now);
    void store(const std::string& user, const std::string& model,
               std::shared_ptr<const UserVectors> vectors, clock::time_point now);
    void invalidate(const std::string& user);

  private:
    struct Entry {
        std::shared_ptr<const UserVectors> vectors;
        clock::time_point checked, used;
    };
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;  // key: user + "\n" + model
};

}  // namespace orvanta::api
