// The managed PostgreSQL cluster: initdb on first use, pg_ctl start/stop with the service, a
// Unix socket in a private folder and no TCP listener. PostgreSQL refuses to run as root, so
// under root the cluster belongs to the unprivileged system user "orvanta-pg".
#pragma once

#include <string>

#include "util/expected.hpp"

namespace orvanta::db {

class ManagedCluster {
  public:
    explicit ManagedCluster(std::string data_dir) : m_data_dir(std::move(data_dir)) {}
    ManagedCluster(const ManagedCluster&) = delete;
    ManagedCluster& operator=(const ManagedCluster&) = delete;
    ~ManagedCluster() { stop(); }

    /// Initialises the cluster if needed and starts it; returns the libpq conninfo to reach it.
    Expected<std::string, std::string> start();
    /// Stops the cluster if this process started it (fast shutdown, waits for it).
    void stop();

  private:
    std::string m_data_dir;
    std::string m_cluster_root;  // holds pg/ (the cluster) and run/ (the socket folder)
    std::string m_bindir;
    bool m_started = false;
};

}  // namespace orvanta::db
