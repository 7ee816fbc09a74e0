// The REST query language from query string to SQL text and bound values, as a table, plus
// the inputs that must be refused (malformed, injection attempts in names and operators).
#include <gtest/gtest.h>

#include "db/catalog.hpp"
#include "http/message.hpp"
#include "rest/plan/plan.hpp"
#include "rest/request/api_request.hpp"
#include "rest/sql/statement.hpp"

using namespace orvanta;

namespace {

// Builds the public schema used by most cases: a table tasks whose eight columns are all text
// except tags (text[]), keyed on id, plus one void function taking a single uuid argument.
db::Catalog test_catalog() {
    db::Catalog c;
    db::RelationInfo tasks;
    tasks.name = "tasks";
    // col is a const char*, so it is wrapped in std::string to compare by content; comparing the
    // pointer with a literal would compare addresses.
    for (const char* col :
         {"id", "title", "status", "priority", "tags", "due_date", "user_id", "version"})
        tasks.columns.push_back({col, col == std::string("tags") ? "text[]" : "text", true, false});
    tasks.primary_key = {"id"};
    c.relations["tasks"] = tasks;
    db::FunctionInfo fn;
    fn.name = "increment_template_usage";
    fn.args = {{"template_id", "uuid"}};
    fn.returns_void = true;
    // functions maps a name to a list, so overloads of one name sit side by side; the procedure
    // tests rely on this.
    c.functions[fn.name].push_back(fn);
    return c;
}

/// Schema public as above, and schema extra with a table of its own.
db::SchemaCache test_schemas() {
    // The order of exposed is the order the schema-refusal message lists them in, as checked at
    // the end of the profile test.
    db::SchemaCache cache;
    cache.exposed = {"public", "extra"};
    cache.schemas["public"] = test_catalog();
    // operator[] creates the extra catalog in place, and the reference fills it without a copy.
    db::Catalog& extra = cache.schemas["extra"];
    extra.schema = "extra";
    db::RelationInfo notes;
    notes.schema = "extra";
    notes.name = "notes";
    // id is integer here, unlike the text columns of tasks; the profile cases send {"id":1} as a
    // number to fit it.
    notes.columns = {{"id", "integer", false, true}, {"body", "text", true, false}};
    notes.primary_key = {"id"};
    extra.relations["notes"] = notes;
    return cache;
}

// Result of one request pushed through the whole pipeline: either SQL text with its bound values,
// or only the code of the step that refused it.
struct Built {
    std::string sql;
    std::vector<db::Param> params;
    std::string error;  // code when refused
};

// Runs parse_api_request, schema_catalog, make_plan and build_statement in turn, and returns the
// code of the first step that fails. error is empty only when every step succeeded.
Built build(const std::string& method, const std::string& target, const std::string& body = "",
            std::map<std::string, std::string> headers = {}) {
    // Built once and shared by every call in the test binary.
    static const db::SchemaCache schemas = test_schemas();
    http::Request req;
    req.method = method;
    // The target splits at the first '?'. For example, "tasks?id=eq.7" gives path "/rest/v1/tasks"
    // and query "id=eq.7"; with no '?', substr(0, npos) keeps the whole target.
    auto q = target.find('?');
    req.path = "/rest/v1/" + target.substr(0, q);
    if (q != std::string::npos) req.query = target.substr(q + 1);
    req.headers = std::move(headers);
    req.body = body;
    // substr(9) drops the nine characters of "/rest/v1/", so the parser sees "tasks" or
    // "rpc/name".
    auto api = rest::parse_api_request(req, std::string_view(req.path).substr(9));
    if (!api) return {"", {}, api.error().code};
    // The schema comes from the profile headers. The profile test shows reads using accept-profile
    // and writes using content-profile.
    auto catalog = rest::schema_catalog(schemas, rest::requested_profile(req));
    if (!catalog) return {"", {}, catalog.error().code};
    auto plan = rest::make_plan(std::move(*api), **catalog);
    if (!plan) return {"", {}, plan.error().code};
    auto st = rest::build_statement(*plan);
    return {st.text, st.params, ""};
}

// One filter case. params holds the bound values in placeholder order.
struct Case {
    const char* query;
    const char* where;  // expected fragment of the SQL text
    std::vector<std::string> params;
};

}  // namespace

// Filter values never appear in the SQL text; each one becomes a numbered placeholder in order of
// appearance. For example, version=gte.2&version=lt.5 gives $1 = "2" and $2 = "5". The cases also
// show: * in like patterns turns into %; %25 is percent-decoded; a quoted item in in.(...) keeps
// its comma inside a single array literal; is.null binds nothing; fts(french) binds the config
// before the term.
TEST(QueryParser, FiltersBecomeBoundConditions) {
    const Case cases[] = {
        {"tasks?id=eq.abc", R"(WHERE "tasks"."id" = $1)", {"abc"}},
        {"tasks?status=neq.done", R"("tasks"."status" <> $1)", {"done"}},
        {"tasks?version=gte.2&version=lt.5",
         R"("tasks"."version" >= $1 AND "tasks"."version" < $2)",
         {"2", "5"}},
        {"tasks?title=like.*report*", R"("tasks"."title" LIKE $1)", {"%report%"}},
        {"tasks?title=ilike.%25Ab%25", R"("tasks"."title" ILIKE $1)", {"%Ab%"}},
        {"tasks?due_date=is.null", R"("tasks"."due_date" IS NULL)", {}},
        {"tasks?due_date=not.is.null", R"(NOT ("tasks"."due_date" IS NULL))", {}},
        {"tasks?status=in.(todo,\"in,progress\")",
         R"("tasks"."status" = ANY ($1))",
         {R"({"todo","in,progress"})"}},
        {"tasks?tags=cs.{a,b}", R"("tasks"."tags" @> $1)", {"{a,b}"}},
        {"tasks?tags=ov.{a}", R"("tasks"."tags" && $1)", {"{a}"}},
        {"tasks?tags=cd.{a,b}", R"("tasks"."tags" <@ $1)", {"{a,b}"}},
        {"tasks?title=fts(french).chat", R"(@@ to_tsquery($1::regconfig, $2))", {"french", "chat"}},
        {"tasks?title=wfts.chat", R"(@@ websearch_to_tsquery($1))", {"chat"}},
        {"tasks?title=like(any).{a*,b*}", R"("tasks"."title" LIKE ANY ($1))", {"{a%,b%}"}},
        {"tasks?or=(status.eq.done,priority.eq.high)",
         R"(("tasks"."status" = $1 OR "tasks"."priority" = $2))",
         {"done", "high"}},
        {"tasks?or=(status.eq.done,and(priority.eq.high,title.eq.\"a,b\"))",
         R"(("tasks"."status" = $1 OR ("tasks"."priority" = $2 AND "tasks"."title" = $3)))",
         {"done", "high", "a,b"}},
        {"tasks?not.and=(status.eq.a,status.eq.b)",
         R"(NOT ("tasks"."status" = $1 AND "tasks"."status" = $2))",
         {"a", "b"}},
        {"tasks?title=eq.x'); DROP TABLE tasks; --",
         R"("tasks"."title" = $1)",
         {"x'); DROP TABLE tasks; --"}},
    };
    // Only a fragment is matched, so each case pins the condition it tests and not the whole
    // statement.
    for (const auto& c : cases) {
        auto b = build("GET", c.query);
        // ASSERT_EQ ends the test at the first refused query, so later cases are not run after a
        // refusal.
        ASSERT_EQ(b.error, "") << c.query;
        EXPECT_NE(b.sql.find(c.where), std::string::npos) << c.query << "\n" << b.sql;
        std::vector<std::string> got;
        // A parameter may hold no value; "<null>" stands in for it so the lists can be compared,
        // and no case here expects one.
        for (const auto& p : b.params) got.push_back(p.value_or("<null>"));
        EXPECT_EQ(got, c.params) << c.query;
    }
}

// The cases show the select and order syntax: name:title sets an alias, ::text becomes CAST,
// nullslast becomes NULLS LAST, and id with no direction is ordered ASC.
TEST(QueryParser, SelectOrderAndPaging) {
    auto b = build("GET",
                   "tasks?select=id,name:title,v:version::text&order=due_date.desc.nullslast,id&"
                   "limit=10&offset=20");
    ASSERT_EQ(b.error, "");
    EXPECT_NE(
        b.sql.find(
            R"(SELECT "tasks"."id" AS "id", "tasks"."title" AS "name", CAST("tasks"."version" AS text) AS "v" FROM "public"."tasks")"),
        std::string::npos)
        << b.sql;
    EXPECT_NE(
        b.sql.find(
            R"(ORDER BY "tasks"."due_date" DESC NULLS LAST, "tasks"."id" ASC LIMIT 10 OFFSET 20)"),
        std::string::npos)
        << b.sql;

    // The range header 5-9 covers rows 5 through 9 inclusive: 9 - 5 + 1 = 5 rows from offset 5.
    // prefer count=exact adds a separate count(*) over the same table.
    auto ranged = build("GET", "tasks", "", {{"range", "5-9"}, {"prefer", "count=exact"}});
    EXPECT_NE(ranged.sql.find("LIMIT 5 OFFSET 5"), std::string::npos) << ranged.sql;
    EXPECT_NE(ranged.sql.find("SELECT pg_catalog.count(*) FROM \"public\".\"tasks\""),
              std::string::npos);
}

// The body of a write is bound whole as one JSON parameter. The column list and the upsert SET
// list both come from the body's keys.
TEST(QueryParser, WritesBindTheBody) {
    auto ins = build("POST", "tasks?select=id", R"({"id":"1","title":"a"})",
                     {{"prefer", "return=representation"}});
    ASSERT_EQ(ins.error, "");
    EXPECT_NE(
        ins.sql.find(
            R"(INSERT INTO "public"."tasks" ("id", "title") SELECT "id", "title" FROM json_populate_recordset)"),
        std::string::npos)
        << ins.sql;
    ASSERT_EQ(ins.params.size(), 1u);
    EXPECT_EQ(*ins.params[0], R"({"id":"1","title":"a"})");

    // With merge-duplicates every body key is updated from EXCLUDED, id included.
    auto up = build("POST", "tasks?on_conflict=id", R"([{"id":"1","title":"a"}])",
                    {{"prefer", "resolution=merge-duplicates"}});
    EXPECT_NE(
        up.sql.find(
            R"(ON CONFLICT ("id") DO UPDATE SET "id" = EXCLUDED."id", "title" = EXCLUDED."title")"),
        std::string::npos)
        << up.sql;
    // Without return=representation the statement returns only the constant 1.
    EXPECT_NE(up.sql.find("RETURNING 1"), std::string::npos) << "minimal return reads nothing back";

    // With no on_conflict parameter the conflict target still reads ("id"), which is also the
    // table's primary key.
    auto ign =
        build("POST", "tasks", R"({"id":"1"})", {{"prefer", "resolution=ignore-duplicates"}});
    EXPECT_NE(ign.sql.find(R"(ON CONFLICT ("id") DO NOTHING)"), std::string::npos);

    // The body is $1 and the filter value is $2, so the body placeholder comes before the filter
    // placeholders.
    auto patch = build("PATCH", "tasks?id=eq.7", R"({"status":"done"})");
    EXPECT_NE(
        patch.sql.find(
            R"(UPDATE "public"."tasks" SET "status" = _."status" FROM (SELECT * FROM json_populate_record(NULL::"public"."tasks", $1::json)) _ WHERE "tasks"."id" = $2)"),
        std::string::npos)
        << patch.sql;

    auto del = build("DELETE", "tasks?id=eq.7");
    EXPECT_NE(del.sql.find(R"(DELETE FROM "public"."tasks" WHERE "tasks"."id" = $1)"),
              std::string::npos)
        << del.sql;

    // Arguments are read out of the JSON body with their declared type (uuid) and passed by name
    // with :=.
    auto rpc = build("POST", "rpc/increment_template_usage", R"({"template_id":"0b0c"})");
    EXPECT_NE(
        rpc.sql.find(
            R"(json_to_record($1::json) AS _a("template_id" uuid), LATERAL "public"."increment_template_usage"("template_id" := _a."template_id"))"),
        std::string::npos)
        << rpc.sql;
}

TEST(QueryParser, BadInputIsRefusedWithItsCode) {
    struct Bad {
        std::string method, target, body, code;
    };
    // Codes seen here: an unknown table, or a name with extra characters, gives PGRST205; an
    // unknown column gives 42703; malformed select, order, filter or limit syntax gives PGRST100;
    // bodies that are not JSON objects or object arrays give PGRST102; an unknown body key gives
    // PGRST204; no matching function gives PGRST202; PUT gives PGRST117. or=(bogus.eq.1) parses,
    // and only the column lookup refuses it.
    const Bad cases[] = {
        {"GET", "nope", "", "PGRST205"},
        {"GET", "tasks;drop", "", "PGRST205"},
        {"GET", "tasks?select=secret", "", "42703"},
        {"GET", "tasks?select=id;drop table tasks", "", "PGRST100"},
        {"GET", "tasks?select=\"id\"\"; drop\"", "", "PGRST100"},
        {"GET", "tasks?select=id::text);drop", "", "PGRST100"},
        {"GET", "tasks?select=id::regclass", "", "PGRST100"},
        {"GET", "tasks?order=id;drop", "", "PGRST100"},
        {"GET", "tasks?order=id.sideways", "", "PGRST100"},
        {"GET", "tasks?id=xx.1", "", "PGRST100"},
        {"GET", "tasks?id=eq", "", "PGRST100"},
        {"GET", "tasks?id=in.1,2", "", "PGRST100"},
        {"GET", "tasks?id=is.maybe", "", "PGRST100"},
        {"GET", "tasks?title=fts(fr;drop).x", "", "PGRST100"},
        {"GET", "tasks?ti%22tle=eq.1", "", "PGRST100"},
        {"GET", "tasks?or=(id.eq.1", "", "PGRST100"},
        {"GET", "tasks?or=(id.eq.1))", "", "PGRST100"},
        {"GET", "tasks?or=(bogus.eq.1)", "", "42703"},
        {"GET", "tasks?limit=-1", "", "PGRST100"},
        {"GET", "tasks?limit=1e9", "", "PGRST100"},
        {"GET", "tasks?select=folders(*)", "", "PGRST200"},
        {"GET", "tasks?id=eq.%zz", "", "PGRST100"},
        {"POST", "tasks", "{not json", "PGRST102"},
        {"POST", "tasks", "42", "PGRST102"},
        {"POST", "tasks", R"({"owner":"x"})", "PGRST204"},
        {"POST", "tasks", R"([{"id":"1"},3])", "PGRST102"},
        {"PATCH", "tasks?id=eq.1", R"([{"id":"1"}])", "PGRST102"},
        {"POST", "rpc/increment_template_usage", R"({"other":1})", "PGRST202"},
        {"POST", "rpc/nope", "{}", "PGRST202"},
        {"PUT", "tasks", "{}", "PGRST117"},
    };
    // No headers are sent, so every case runs against the public schema.
    for (const auto& c : cases)
        EXPECT_EQ(build(c.method, c.target, c.body).error, c.code) << c.method << " " << c.target;
}

TEST(QueryParser, ProfileHeadersChooseTheSchema) {
    struct ProfileCase {
        const char* method;
        const char* target;
        std::map<std::string, std::string> headers;
        const char* sql;  // expected fragment, or the refusal's code
    };
    const ProfileCase cases[] = {
        {"GET", "notes", {{"accept-profile", "extra"}}, R"(FROM "extra"."notes")"},
        {"HEAD", "notes", {{"accept-profile", "extra"}}, R"(FROM "extra"."notes")"},
        {"POST", "notes", {{"content-profile", "extra"}}, R"(INSERT INTO "extra"."notes")"},
        {"PATCH", "notes?id=eq.1", {{"content-profile", "extra"}}, R"(UPDATE "extra"."notes")"},
        {"DELETE",
         "notes?id=eq.1",
         {{"content-profile", "extra"}},
         R"(DELETE FROM "extra"."notes")"},
        {"GET", "tasks", {{"accept-profile", "public"}}, R"(FROM "public"."tasks")"},
        // Names resolve within the chosen schema only, and each method reads its own header.
        {"GET", "notes", {}, "PGRST205"},
        {"GET", "tasks", {{"accept-profile", "extra"}}, "PGRST205"},
        {"GET", "notes", {{"content-profile", "extra"}}, "PGRST205"},
        {"POST", "notes", {{"accept-profile", "extra"}}, "PGRST205"},
        {"GET", "tasks", {{"accept-profile", "auth"}}, "PGRST106"},
        {"POST", "tasks", {{"content-profile", "pg_catalog"}}, "PGRST106"},
    };
    for (const auto& c : cases) {
        // The same body is sent with every method, reads included.
        auto built = build(c.method, c.target, R"({"id":1})", c.headers);
        std::string expected = c.sql;
        // rfind at position 0 is a prefix test: an expectation starting with PGRST is an error
        // code, and anything else is an SQL fragment.
        if (expected.rfind("PGRST", 0) == 0)
            EXPECT_EQ(built.error, expected) << c.method << " " << c.target;
        else
            EXPECT_NE(built.sql.find(expected), std::string::npos)
                << c.method << " " << c.target << ": " << built.error << built.sql;
    }
    // A schema outside exposed is refused with status 406, and the message lists every exposed
    // schema.
    auto refused = rest::schema_catalog(test_schemas(), "auth");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 406);
    EXPECT_EQ(refused.error().message, "The schema must be one of the following: public, extra");
}

// An empty Accept means JSON. In a list, an unsupported type such as application/xml is passed
// over, so csv wins even at q=0.5.
TEST(QueryParser, AcceptChoosesTheMediaType) {
    using rest::MediaType;
    const std::pair<const char*, MediaType> cases[] = {
        {"", MediaType::json},
        {"application/json, text/plain, */*", MediaType::json},
        {"application/vnd.pgrst.object+json;nulls=stripped", MediaType::object},
        {"text/csv", MediaType::csv},
        {"application/xml, text/csv;q=0.5", MediaType::csv},
        {R"(application/vnd.pgrst.plan+json; for="application/json"; options=verbose)",
         MediaType::plan_json},
        {"application/vnd.pgrst.plan+text", MediaType::plan_text},
    };
    for (const auto& [accept, type] : cases) {
        auto got = rest::accepted_media_type(accept);
        ASSERT_TRUE(got) << accept;
        EXPECT_EQ(got->type, type) << accept;
    }
    EXPECT_TRUE(
        rest::accepted_media_type("application/vnd.pgrst.object+json;nulls=stripped")->strip_nulls);
    // On its own, accepted_media_type reports status 406; through the whole pipeline, an
    // unsupported Accept comes back as PGRST107.
    auto refused = rest::accepted_media_type("application/xml");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().status, 406);
    EXPECT_EQ(build("GET", "tasks", "", {{"accept", "image/png"}}).error, "PGRST107");
    EXPECT_EQ(build("GET", "tasks", "", {{"accept", "application/geo+json"}}).error, "PGRST107");
}
