// Finding the relationship an embed names: foreign keys in either direction and join tables
// holding keys to both sides, narrowed by the embed's hint.
#pragma once

#include <string>

#include "db/catalog.hpp"
#include "rest/errors.hpp"
#include "rest/plan/embed.hpp"
#include "util/expected.hpp"

namespace orvanta::rest {

/// The one relationship between `parent` and `target` that `hint` (may be empty) selects;
/// PGRST200 when there is none, PGRST201 (300) listing the candidates when several remain.
Expected<EmbedJoin, ApiError> find_relationship(const db::Catalog& catalog,
                                                const std::string& parent,
                                                const db::RelationInfo& target,
                                                const std::string& hint);

}  // namespace orvanta::rest
