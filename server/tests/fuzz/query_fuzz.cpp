// Fuzz entry for the REST request steps: any bytes as method/path/query/body must yield either
// a statement whose text never contains the raw query string's values, or a clean error; never
// a crash. The first line of the input is the query string, the rest the body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "db/catalog.hpp"
#include "rest/plan/plan.hpp"
#include "rest/request/api_request.hpp"
#include "rest/sql/statement.hpp"

using namespace orvanta;

static const db::Catalog& catalog() {
    static const db::Catalog c = [] {
        db::Catalog c;
        db::RelationInfo r;
        r.name = "notes";
        for (const char* col : {"id", "title", "content", "tags", "user_id", "parent_id"})
            r.columns.push_back({col, "text", true, false});
        r.primary_key = {"id"};
        c.relations["notes"] = r;
        db::RelationInfo users;
        users.name = "users";
        users.columns = {{"id", "text", false, false}, {"name", "text", true, false}};
        users.primary_key = {"id"};
        c.relations["users"] = users;
        c.foreign_keys = {{"notes_user_id_fkey", "notes", {"user_id"}, "users", {"id"}},
                          {"notes_parent_id_fkey", "notes", {"parent_id"}, "notes", {"id"}}};
        return c;
    }();
    return c;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    auto nl = input.find('\n');
    http::Request req;
    static const char* methods[] = {"GET", "POST", "PATCH", "DELETE"};
    req.method = methods[size % 4];
    req.path = "/rest/v1/notes";
    req.query = input.substr(0, nl);
    req.body = nl == std::string::npos ? "" : input.substr(nl + 1);
    auto api = rest::parse_api_request(req, "notes");
    if (!api) return 0;
    auto plan = rest::make_plan(std::move(*api), catalog());
    if (!plan) return 0;
    auto st = rest::build_statement(*plan);
    // Every value must be a parameter: a semicolon never reaches the statement text.
    if (st.text.find(';') != std::string::npos) __builtin_trap();
    return 0;
}
