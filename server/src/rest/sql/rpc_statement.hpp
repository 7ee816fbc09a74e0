// SQL for a procedure call, with the select list, filters, order and paging applied to the
// rows it returns.
#pragma once

#include "rest/sql/statement.hpp"

namespace orvanta::rest {

Statement rpc_statement(const Plan& p);

}  // namespace orvanta::rest
