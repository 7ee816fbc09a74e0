// The in-memory vector cache; entries are shared_ptr so a search keeps its snapshot even when
// a write replaces the entry meanwhile.
#include "api/vector_cache.hpp"

namespace orvanta::api {

std::shared_ptr<const UserVectors> VectorCache::find(const std::string& user,
                                                     const std::string& model, std::int64_t version,
                                                     clock::time_point now) {
    std::lock_guard lock(m_mutex);
    auto it = m_entries.find(user + "\n" + model);
    if (it == m_entries.end() || it->second.vectors->version != version) return nullptr;
    it->second.used = now;
    return it->second.vectors;
}

void VectorCache::store(const std::string& user, const std::string& model,
                        std::shared_ptr<const UserVectors> vectors, clock::time_point now) {
    std::lock_guard lock(m_mutex);
    Entry& entry = m_entries[user + "\n" + model];
    // A slower load of an older version must not replace what a later one brought.
    if (entry.vectors && entry.vectors->version > vectors->version) return;
    entry = Entry{std::move(vectors), now};
    std::size_t total = 0;
    for (const auto& [k, e] : m_entries) total += e.vectors->floats();
    while (total > k_max_cached_floats && m_entries.size() > 1) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.used < oldest->second.used) oldest = it;
        total -= oldest->second.vectors->floats();
        m_entries.erase(oldest);
    }
}

void VectorCache::invalidate(const std::string& user) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_entries, [&](const auto& kv) { return kv.first.rfind(user + "\n", 0) == 0; });
}

}  // namespace orvanta::api
