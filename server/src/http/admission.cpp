// Connection caps and the in-memory body budget.
#include "http/admission.hpp"

namespace orvanta::http {

Admission::Hold::~Hold() {
    if (m_admission) m_admission->release(*this);
}

std::optional<Admission::Hold> Admission::connect(const std::string& peer) {
    std::lock_guard lock(m_mutex);
    if (m_connections >= m_limits.connections) return std::nullopt;
    auto& mine = m_per_client[peer];
    if (mine >= m_limits.connections_per_client) return std::nullopt;
    ++mine;
    ++m_connections;
    return Hold(this, peer, 0);
}

std::optional<Admission::Hold> Admission::reserve_body(std::size_t bytes) {
    std::size_t held = m_body_bytes.load(std::memory_order_relaxed);
    do {
        // The check reruns with the current total each time compare_exchange_weak fails and
        // reloads `held`; min keeps the subtraction from wrapping. Example: budget 100, held 70,
        // bytes 40: room is 30, so nullopt.
        if (bytes > m_limits.body_budget - std::min(held, m_limits.body_budget))
            return std::nullopt;
    } while (!m_body_bytes.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
    return Hold(this, "", bytes);
}

void Admission::release(const Hold& h) {
    if (h.m_bytes) m_body_bytes.fetch_sub(h.m_bytes, std::memory_order_relaxed);
    // A body hold carries an empty peer, so it only returns bytes; a connection hold carries none.
    if (h.m_peer.empty()) return;
    std::lock_guard lock(m_mutex);
    --m_connections;
    // An address's entry is erased at zero, so the map keeps only addresses with open connections.
    if (auto it = m_per_client.find(h.m_peer); it != m_per_client.end() && --it->second == 0)
        m_per_client.erase(it);
}

}  // namespace orvanta::http
