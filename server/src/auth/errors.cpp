// Auth error bodies.
#include "auth/errors.hpp"

#include <boost/json.hpp>

namespace orvanta::auth {

http::Response& versioned(http::Response& r) {
    r.set_header("X-Supabase-Api-Version", "2024-01-01");
    return r;
}

http::Response error_response(const AuthError& e) {
    boost::json::object body{{"code", e.code}, {"error_code", e.code}, {"msg", e.msg}};
    auto r = http::Response::json(e.status, boost::json::serialize(body));
    return versioned(r);
}

}  // namespace orvanta::auth
