// Second step of a REST request: checks an ApiRequest against the schema catalogue and yields
// a Plan, plain data in which every relation, column, function and cast is known to exist.
// Testable without a database: the catalogue is an input.
#pragma once

#include <string>
#include <vector>

#include "db/catalog.hpp"
#include "rest/request/api_request.hpp"

namespace orvanta::rest {

struct Plan {
    Action action = Action::read;
    const db::RelationInfo* relation = nullptr;
    const db::FunctionInfo* function = nullptr;
    Query query;                            // every name checked
    std::vector<std::string> body_columns;  // insert / update columns, or rpc argument names
    std::string body_json;                  // the request body, re-serialised
    std::vector<std::string> conflict_columns;
    Preferences prefer;
    bool singular = false;
    bool strip_nulls = false;
    MediaType media = MediaType::json;
    bool head = false;
    bool whole_body = false;  // the call's one unnamed json parameter takes the whole body
    const db::Catalog* catalog = nullptr;
};

Expected<Plan, ApiError> make_plan(ApiRequest req, const db::Catalog& catalog);

/// The catalogue of the schema a request's profile header names, the first exposed schema's
/// when it names none; 406 PGRST106 for a schema that is not exposed.
Expected<const db::Catalog*, ApiError> schema_catalog(const db::SchemaCache& cache,
                                                      const std::string& profile);

/// True for the cast type names a select item may use.
bool allowed_cast(const std::string& type);

}  // namespace orvanta::rest
