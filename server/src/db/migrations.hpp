// Schema migrations: the numbered .sql files of server/sql/auth then server/sql/app, embedded
// at build time, each applied once in its own transaction and recorded in
// orvanta_meta.schema_migrations. Nothing else changes the schema.
#pragma once

#include <span>
#include <string>

#include "db/connection.hpp"

namespace orvanta::db {

struct EmbeddedSql {
    const char* set_name;  // "auth" or "app"
    const char* version;   // file name without ".sql", e.g. "0001_roles"
    const char* text;
};

/// The embedded files, auth set first, each set in file-name order.
std::span<const EmbeddedSql> embedded_migrations();

/// Applies the pending files; serialised across service instances by an advisory lock.
Expected<int, std::string> migrate(Connection& conn);

}  // namespace orvanta::db
