// The admin user API (/auth/v1/admin/users), open only to the service-role key. It is the one
// way to set app_metadata (e.g. the administrator role), which users cannot change themselves.
#include <spdlog/spdlog.h>

#include "auth/password.hpp"
#include "auth/request_util.hpp"
#include "auth/service.hpp"
#include "auth/statements.hpp"
#include "db/transaction.hpp"

namespace orvanta::auth {
namespace json = boost::json;

namespace {
// One answer serves both an unknown id and an id that is not a UUID, so the two look the same to
// the caller.
const AuthError k_not_found{404, "user_not_found", "User not found"};

// Accepts only the 36-character 8-4-4-4-12 form, with dashes at 8, 13, 18 and 23 and hex digits of
// either case elsewhere; a malformed id is rejected before it reaches the database.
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

// Only a JSON true counts: the string "true", the number 1 or a missing key all read as false.
bool flag(const json::object& body, const char* key) {
    auto v = body.if_contains(key);
    return v && v->is_bool() && v->as_bool();
}
}  // namespace

http::Response AuthService::admin(const http::Request& req, std::string_view rest,
                                  const db::Principal& who) {
    // Anything but the service-role principal is refused before a connection is taken from the
    // pool.
    if (who.role != "service_role") return error_response({403, "not_admin", "User not allowed"});
    auto lease = m_pool.acquire();
    if (!lease) return error_response(db_unavailable(lease.error()));
    db::Connection& conn = **lease;
    const std::string& m = req.method;

    if (rest == "users" && m == "GET") {
        auto pairs = http::parse_query(req.query).value_or(
            std::vector<std::pair<std::string, std::string>>{});
        // A missing or non-numeric page parses as 0 and becomes 1.
        long page = std::max(1L, std::atol(query_value(pairs, "page").c_str()));
        // per_page is held to 1..1000 and defaults to 50 when absent, while a non-numeric value
        // parses as 0 and becomes 1. Page 3 with per_page 20 asks for 20 rows starting at offset
        // 40.
        long per_page = std::clamp(std::atol(query_value(pairs, "per_page").c_str()), 1L, 1000L);
        if (query_value(pairs, "per_page").empty()) per_page = 50;
        auto r = run(conn, sql::list_users,
                     {std::to_string(per_page), std::to_string((page - 1) * per_page)});
        if (!r) return error_response(r.error());
        // The result's first column is spliced in as the users array, and its second is sent as
        // X-Total-Count.
        auto res =
            ok_json("{\"users\":" + std::string(r->get(0, 0)) + ",\"aud\":\"authenticated\"}");
        res.set_header("X-Total-Count", std::string(r->get(0, 1)));
        return res;
    }
    if (rest == "users" && m == "POST") {
        auto body = parse_body(req);
        if (!body) return error_response(body.error());
        auto creds = read_credentials(*body, true);
        if (!creds) return error_response(creds.error());
        // Caller-given app_metadata keys are written over the email provider defaults, so they can
        // replace provider or providers.
        json::object app{{"provider", "email"}, {"providers", json::array{"email"}}};
        if (auto a = body->if_contains("app_metadata"); a && a->is_object())
            for (const auto& kv : a->as_object()) app[kv.key()] = kv.value();
        auto meta = body->if_contains("user_metadata");
        db::Param hash;
        if (!creds->password.empty()) {
            // Hashed before the insert, and an empty result is answered with k_hash_busy; with no
            // password, hash stays default-constructed and goes to the insert as it is.
            hash = gated_hash(creds->password);
            if (!hash) return error_response(k_hash_busy);
        }
        auto ins =
            run(conn, sql::admin_insert_user,
                {creds->email, hash, std::string(flag(*body, "email_confirm") ? "true" : "false"),
                 json::serialize(app),
                 meta && meta->is_object() ? json::serialize(*meta) : std::string("{}")});
        if (!ins) return error_response(ins.error());
        // An insert that returns no row is answered as an already registered email.
        if (ins->rows() == 0)
            return error_response({422, "email_exists",
                                   "A user with this email address has already been registered"});
        // The new user is read back by the returned id, and a failed read still answers 200 with
        // {}.
        return ok_json(user_json(conn, std::string(ins->get(0, 0))).value_or("{}"));
    }
    if (rest.rfind("users/", 0) != 0) return error_response({404, "not_found", "Not found"});
    // Everything after "users/" is the id, so "users/<id>/x" fails the UUID check and gets 404.
    std::string id(rest.substr(6));
    if (!is_uuid(id)) return error_response(k_not_found);
    auto user = user_json(conn, id);
    // The user is fetched before the method is looked at, so an unknown id is 404 for every
    // method.
    if (!user) return error_response(k_not_found);
    if (m == "GET") return ok_json(*user);
    if (m == "DELETE") {
        if (auto r = run(conn, sql::delete_user, {id}); !r) return error_response(r.error());
        // Answers with the record that was read before deletion.
        return ok_json(*user);
    }
    if (m == "PUT") {
        auto body = parse_body(req);
        if (!body) return error_response(body.error());
        db::Param hash;
        // The password is checked and hashed before the transaction opens, so a slow hash keeps no
        // transaction open.
        if (body->contains("password")) {
            std::string password = str(*body, "password");
            if (auto e = check_password(password)) return error_response(*e);
            hash = gated_hash(password);
            if (!hash) return error_response(k_hash_busy);
        }
        auto tx = db::Transaction::begin(conn);
        if (!tx) return error_response(db_failure("admin update", tx.error()));
        // Each part present in the body becomes one statement, run in this order inside the
        // transaction; a failing step returns before commit.
        std::vector<std::pair<const char*, std::vector<db::Param>>> steps;
        if (auto a = body->if_contains("app_metadata"); a && a->is_object())
            steps.push_back({sql::merge_app_metadata, {id, json::serialize(*a)}});
        if (auto u = body->if_contains("user_metadata"); u && u->is_object())
            steps.push_back({sql::merge_user_metadata, {id, json::serialize(*u)}});
        if (flag(*body, "email_confirm")) steps.push_back({sql::confirm_user, {id}});
        if (hash) steps.push_back({sql::set_password, {id, hash}});
        for (const auto& [statement, params] : steps)
            if (auto r = run(conn, statement, params); !r) return error_response(r.error());
        if (auto c = tx->commit(); !c) return error_response(db_failure("admin update", c.error()));
        // Read after commit, so the answer shows the merged metadata, the confirmation and the new
        // password state.
        return ok_json(user_json(conn, id).value_or("{}"));
    }
    return error_response({405, "method_not_allowed", "Method not allowed"});
}

}  // namespace orvanta::auth
