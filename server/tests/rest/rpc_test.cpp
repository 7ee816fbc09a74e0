// Procedure calls from request to SQL: overloads chosen by argument names, the unnamed
// parameter, and queries over the rows a function returns.
#include <gtest/gtest.h>

#include "db/catalog.hpp"
#include "http/message.hpp"
#include "rest/plan/plan.hpp"
#include "rest/request/api_request.hpp"
#include "rest/sql/statement.hpp"

using namespace orvanta;

namespace {

// A function with the default return type "text" is scalar. Any other return name makes it return
// a set of composite rows with columns id (integer) and body (text), which the search case filters
// and orders.
db::FunctionInfo function(const std::string& name, std::vector<db::FunctionArg> args,
                          const std::string& returns = "text") {
    db::FunctionInfo f;
    f.name = name;
    f.args = std::move(args);
    if (returns != "text") {
        f.returns_set = f.returns_composite = true;
        f.result.name = returns;
        f.result.columns = {{"id", "integer", false, false}, {"body", "text", true, false}};
    }
    return f;
}

db::Catalog procedures() {
    db::Catalog c;
    // The pick overloads differ by argument name, so the body's keys choose one. The twice
    // overloads share the name n and differ only in type, so a call with n fits both and is
    // refused as ambiguous.
    c.functions["pick"] = {function("pick", {{"n", "integer"}}), function("pick", {{"s", "text"}})};
    c.functions["twice"] = {function("twice", {{"n", "integer"}}),
                            function("twice", {{"n", "text"}})};
    c.functions["shout"] = {function("shout", {{"", "text"}})};
    c.functions["store"] = {function("store", {{"", "jsonb"}})};
    c.functions["search"] = {function("search", {{"term", "text"}}, "messages")};
    return c;
}

struct Built {
    std::string sql;
    rest::ApiError error;
};

// Prepends "/rest/v1/rpc/", so after the nine-character cut the parser sees "rpc/name". The
// catalog is passed straight to make_plan with no profile step, and error stays
// default-constructed on success.
Built call(const std::string& method, const std::string& target, const std::string& body = "") {
    static const db::Catalog catalog = procedures();
    http::Request req;
    req.method = method;
    auto q = target.find('?');
    req.path = "/rest/v1/rpc/" + target.substr(0, q);
    if (q != std::string::npos) req.query = target.substr(q + 1);
    req.body = body;
    auto api = rest::parse_api_request(req, std::string_view(req.path).substr(9));
    if (!api) return {"", api.error()};
    auto plan = rest::make_plan(std::move(*api), catalog);
    if (!plan) return {"", plan.error()};
    return {rest::build_statement(*plan).text, {}};
}

}  // namespace

// A GET binds each query argument as a typed placeholder. An unnamed text parameter is read from
// the body key "" with ->>, and an unnamed jsonb parameter receives the whole body, even an array.
// For search, query keys that are not arguments become filters, select, order and limit over the
// rows, aliased "pgrst_call".
TEST(Procedures, CallsTheOverloadTheNamesFit) {
    const std::pair<Built, const char*> cases[] = {
        {call("POST", "pick", R"({"n":1})"), R"(AS _a("n" integer), LATERAL "public"."pick")"},
        {call("POST", "pick", R"({"s":"x"})"), R"(AS _a("s" text), LATERAL "public"."pick")"},
        {call("GET", "pick?s=x"), R"("public"."pick"("s" := $1::text))"},
        {call("POST", "shout", R"({"":"x"})"), R"("public"."shout"(($1::json ->> '')::text))"},
        {call("POST", "store", R"([1,2])"), R"("public"."store"($1::jsonb))"},
        {call("GET", "search?term=a&select=id&body=like.*x*&order=id.desc&limit=2"),
         R"(SELECT "pgrst_call"."id" AS "id" FROM "public"."search"("term" := $1::text) AS "pgrst_call" WHERE "pgrst_call"."body" LIKE $2 ORDER BY "pgrst_call"."id" DESC LIMIT 2)"},
    };
    for (const auto& [built, fragment] : cases) {
        ASSERT_EQ(built.error.code, "") << built.error.message;
        EXPECT_NE(built.sql.find(fragment), std::string::npos) << built.sql;
    }
}

// No fitting overload, an empty body included, gives 404; two fitting overloads give 300. select
// on a scalar function gives 400 PGRST100, and an unknown result column in select or in a filter
// gives 42703.
TEST(Procedures, RefusesCallsNoOrSeveralOverloadsFit) {
    const std::tuple<Built, int, const char*> cases[] = {
        {call("POST", "pick", R"({"x":1})"), 404, "PGRST202"},
        {call("POST", "pick", "{}"), 404, "PGRST202"},
        {call("POST", "nope", "{}"), 404, "PGRST202"},
        {call("POST", "twice", R"({"n":1})"), 300, "PGRST203"},
        {call("POST", "pick?select=id", R"({"n":1})"), 400, "PGRST100"},
        {call("GET", "search?term=a&select=secret"), 400, "42703"},
        {call("GET", "search?term=a&secret=eq.1"), 400, "42703"},
    };
    for (const auto& [built, status, code] : cases) {
        EXPECT_EQ(built.error.code, code) << built.sql;
        EXPECT_EQ(built.error.status, status) << code;
    }
}
