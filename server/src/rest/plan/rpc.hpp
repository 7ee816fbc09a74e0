// Planning a procedure call: choosing the overload the given argument names fit, and checking
// the select list, filters and order applied to the rows it returns.
#pragma once

#include "rest/plan/plan.hpp"

namespace orvanta::rest {

Expected<Plan, ApiError> plan_rpc(Plan plan, const ApiRequest& req, const db::Catalog& catalog);

}  // namespace orvanta::rest
