// The users' stored embeddings held in memory for search, so a query scans floats instead of
// reading every vector from PostgreSQL. Each entry carries the user's embedding version (a
// counter the database raises in every transaction that changes their embeddings); a search
// reads the current version and uses the entry only when it matches, so no write is missed.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvanta::api {

/// Upper bound on cached floats across users (about 1 GiB); the least recently used go first.
inline constexpr std::size_t k_max_cached_floats = std::size_t(256) * 1024 * 1024;

struct VectorSet {
    std::vector<float> matrix;     // row-major, `dimension` floats per row
    std::vector<std::string> ids;  // resource id per row
};

struct UserVectors {
    std::size_t dimension = 0;
    VectorSet tasks, notes;
    /// The user's embedding version read before the vectors: they are at least this recent.
    std::int64_t version = 0;
    std::size_t floats() const { return tasks.matrix.size() + notes.matrix.size(); }
};

class VectorCache {
  public:
    using clock = std::chrono::steady_clock;

    /// The entry of `user` and `model` when it was read at `version`, else null.
    std::shared_ptr<const UserVectors> find(const std::string& user, const std::string& model,
                                            std::int64_t version, clock::time_point now);
    /// Keeps `vectors` unless a more recent copy is there already.
    void store(const std::string& user, const std::string& model,
               std::shared_ptr<const UserVectors> vectors, clock::time_point now);
    void invalidate(const std::string& user);

  private:
    struct Entry {
        std::shared_ptr<const UserVectors> vectors;
        clock::time_point used;
    };
    std::mutex m_mutex;
    std::unordered_map<std::string, Entry> m_entries;  // key: user + "\n" + model
};

}  // namespace orvanta::api
