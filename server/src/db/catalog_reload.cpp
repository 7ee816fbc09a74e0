// Reloading the catalogue on notice.
#include "db/catalog_reload.hpp"

#include <spdlog/spdlog.h>

namespace orvanta::db {

CatalogReloader::CatalogReloader(std::string conninfo, std::vector<std::string> exposed,
                                 CatalogStore& store)
    : m_exposed(std::move(exposed)),
      m_store(store),
      m_listener(std::move(conninfo), "pgrst",
                 {[this](Connection& conn) {
                      // Named, so an operator can tell this session from the request pool's.
                      return conn.exec_script("SET application_name = 'orvanta catalogue'") &&
                             reload(conn);
                  },
                  [this](Connection& conn, const std::string& payload) {
                      if (payload.empty() || payload == "reload schema") reload(conn);
                  }}) {}

bool CatalogReloader::reload(Connection& conn) {
    // Read off to the side: requests keep the previous cache until the new one is whole.
    auto cache = load_schema_cache(conn, m_exposed);
    if (!cache) {
        spdlog::error("catalogue reload failed, keeping the previous one: {}",
                      cache.error().message);
        return false;
    }
    std::size_t relations = 0;
    for (const auto& [name, cat] : cache->schemas) relations += cat.relations.size();
    m_store.replace(std::move(*cache));
    spdlog::info("catalogue reloaded: {} relations in {} schema(s)", relations, m_exposed.size());
    return true;
}

}  // namespace orvanta::db
