// The admin user API (/auth/v1/admin/users), open only to the service-role key. It is the one
// way to set app_metadata (e.g. the administrator role), which users cannot change themselves.
#include <spdlog/spdlog.h>

#include "auth/password.hpp"
#include "auth/request_util.hpp"
#include "auth/service.hpp"

namespace orvanta::auth {
namespace json = boost::json;

namespace {
const AuthError k_not_found{404, "user_not_found", "User not found"};
const AuthError k_db_error{500, "unexpected_failure", "Database error"};

bool is_uuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

http::Response ok_json(std::string body) {
    auto r = http::Response::json(200, std::move(body));
    return versioned(r);
}
}  // namespace

http::Response AuthService::admin(const http::Request& req, std::string_view rest,
                                  const db::Principal& who) {
    if (who.role != "service_role") return error_response({403, "not_admin", "User not allowed"});
    auto lease = m_pool.acquire();
    if (!lease) return error_response(k_db_error);
    db::Connection& conn = **lease;
    const std::string& m = req.method;

    if (rest == "users" && m == "GET") {
        auto pairs = http::parse_query(req.query).value_or(
            std::vector<std::pair<std::string, std::string>>{});
        long page = std::max(1L, std::atol(query_value(pairs, "page").c_str()));
        long per_page = std::clamp(std::atol(query_value(pairs, "per_page").c_str()), 1L, 1000L);
        if (query_value(pairs, "per_page").empty()) per_page = 50;
        auto r = conn.exec(std::string("SELECT coalesce(json_agg(x.j ORDER BY x.c), '[]')::text, "
                                       "(SELECT count(*) FROM auth.users) FROM (SELECT ") +
                               k_user_json_sql +
                               "::json AS j, u.created_at AS c FROM auth.users u "
                               "ORDER BY u.created_at LIMIT $1::bigint OFFSET $2::bigint) x",
                           {std::to_string(per_page), std::to_string((page - 1) * per_page)});
        if (!r) return error_response(k_db_error);
        auto res =
            ok_json("{\"users\":" + std::string(r->get(0, 0)) + ",\"aud\":\"authenticated\"}");
        res.set_header("X-Total-Count", std::string(r->get(0, 1)));
        return res;
    }
    if (rest == "users" && m == "POST") {
        auto body = parse_body(req);
        if (!body) return error_response(body.error());
        std::string email = lower_trim(str(*body, "email")), password = str(*body, "password");
        if (!valid_email(email))
            return error_response(
                {400, "validation_failed", "Unable to validate email address: invalid format"});
        if (!password.empty())
            if (auto e = check_password(password)) return error_response(*e);
        auto confirmed = body->if_contains("email_confirm");
        json::object app{{"provider", "email"}, {"providers", json::array{"email"}}};
        if (auto a = body->if_contains("app_metadata"); a && a->is_object())
            for (const auto& kv : a->as_object()) app[kv.key()] = kv.value();
        auto meta = body->if_contains("user_metadata");
        auto ins = conn.exec(
            "INSERT INTO auth.users(email, encrypted_password, email_confirmed_at, "
            "raw_app_meta_data, "
            "raw_user_meta_data) VALUES ($1, $2, CASE WHEN $3 THEN now() END, $4::jsonb, "
            "$5::jsonb) "
            "ON CONFLICT DO NOTHING RETURNING id",
            {email, password.empty() ? db::Param() : db::Param(hash_password(password)),
             std::string(confirmed && confirmed->is_bool() && confirmed->as_bool() ? "true"
                                                                                   : "false"),
             json::serialize(app),
             meta && meta->is_object() ? json::serialize(*meta) : std::string("{}")});
        if (!ins) return error_response(k_db_error);
        if (ins->rows() == 0)
            return error_response({422, "email_exists",
                                   "A user with this email address has already been registered"});
        return ok_json(user_json(conn, std::string(ins->get(0, 0))).value_or("{}"));
    }
    if (rest.rfind("users/", 0) != 0) return error_response({404, "not_found", "Not found"});
    std::string id(rest.substr(6));
    if (!is_uuid(id)) return error_response({404, "user_not_found", "User not found"});
    auto user = user_json(conn, id);
    if (!user) return error_response(k_not_found);
    if (m == "GET") return ok_json(*user);
    if (m == "DELETE") {
        if (!conn.exec("DELETE FROM auth.users WHERE id = $1::uuid", {id}))
            return error_response(k_db_error);
        return ok_json(*user);
    }
    if (m == "PUT") {
        auto body = parse_body(req);
        if (!body) return error_response(body.error());
        conn.exec_script("BEGIN");
        if (auto a = body->if_contains("app_metadata"); a && a->is_object())
            conn.exec(
                "UPDATE auth.users SET raw_app_meta_data = raw_app_meta_data || $2::jsonb WHERE id "
                "= $1::uuid",
                {id, json::serialize(*a)});
        if (auto u = body->if_contains("user_metadata"); u && u->is_object())
            conn.exec(
                "UPDATE auth.users SET raw_user_meta_data = raw_user_meta_data || $2::jsonb WHERE "
                "id = $1::uuid",
                {id, json::serialize(*u)});
        if (auto c = body->if_contains("email_confirm"); c && c->is_bool() && c->as_bool())
            conn.exec(
                "UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()) "
                "WHERE id = $1::uuid",
                {id});
        if (body->contains("password")) {
            std::string password = str(*body, "password");
            if (auto e = check_password(password)) {
                conn.exec_script("ROLLBACK");
                return error_response(*e);
            }
            conn.exec("UPDATE auth.users SET encrypted_password = $2 WHERE id = $1::uuid",
                      {id, hash_password(password)});
        }
        conn.exec("UPDATE auth.users SET updated_at = now() WHERE id = $1::uuid", {id});
        conn.exec_script("COMMIT");
        return ok_json(user_json(conn, id).value_or("{}"));
    }
    return error_response({405, "method_not_allowed", "Method not allowed"});
}

}  // namespace orvanta::auth
