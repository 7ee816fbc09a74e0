// Third step of a REST request, and the only place that writes SQL text for it: turns a Plan
// into one statement whose values are all bound parameters. Identifiers come from the checked
// Plan and are quoted anyway. The statement yields one row: total count (or NULL), number of
// rows, and the JSON body text (or NULL).
#pragma once

#include <string>
#include <vector>

#include "db/connection.hpp"
#include "rest/plan/plan.hpp"

namespace orvanta::rest {

struct Statement {
    std::string text;
    std::vector<db::Param> params;
};

Statement build_statement(const Plan& plan);

/// "name" with embedded quotes doubled.
std::string quote_ident(const std::string& name);
/// "schema"."name" of a relation or function of the catalogue.
template <typename Info>
std::string qualified(const Info& info) {
    return quote_ident(info.schema) + "." + quote_ident(info.name);
}
/// A PostgreSQL array literal {"a","b"} for a list of text values.
std::string array_literal(const std::vector<std::string>& items);

}  // namespace orvanta::rest
