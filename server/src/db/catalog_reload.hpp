// Keeps the catalogue current without a restart: `NOTIFY pgrst, 'reload schema'` (or an empty
// payload) reads every exposed schema again on a dedicated connection and swaps the result in
// whole. The cache is also read again after each reconnection, for notices missed meanwhile.
#pragma once

#include <string>
#include <vector>

#include "db/catalog.hpp"
#include "db/listener.hpp"

namespace orvanta::db {

class CatalogReloader {
  public:
    CatalogReloader(std::string conninfo, std::vector<std::string> exposed, CatalogStore& store);
    ~CatalogReloader() { stop(); }

    void start() { m_listener.start(); }
    void stop() { m_listener.stop(); }

  private:
    bool reload(Connection& conn);

    std::vector<std::string> m_exposed;
    CatalogStore& m_store;
    Listener m_listener;  // last: its thread uses the above
};

}  // namespace orvanta::db
