// Embedded resources, aggregates and JSON paths from query string to SQL text, and the
// relationship errors, over a small catalogue: users, channels, messages (to a channel, an
// author and a parent message) and memberships joining users to channels.
#include <gtest/gtest.h>

#include "db/catalog.hpp"
#include "http/message.hpp"
#include "rest/plan/plan.hpp"
#include "rest/request/api_request.hpp"
#include "rest/sql/statement.hpp"

using namespace orvanta;

namespace {

// Every column gets type "text" and the same two flags; the first column becomes the primary key.
db::RelationInfo relation(const std::string& name, std::vector<std::string> columns) {
    db::RelationInfo r;
    r.name = name;
    for (auto& c : columns) r.columns.push_back({c, "text", true, false});
    r.primary_key = {r.columns.front().name};
    return r;
}

// Users and channels are related twice, through channels.owner_id and through memberships, and
// messages refers to itself through parent_id; both make some embeds ambiguous below.
db::Catalog chat_catalog() {
    db::Catalog c;
    for (auto r :
         {relation("users", {"id", "name", "first name", "profile"}),
          relation("channels", {"id", "title", "owner_id"}),
          relation("messages", {"id", "channel_id", "author_id", "parent_id", "body", "likes"}),
          relation("memberships", {"user_id", "channel_id", "role"})})
        c.relations[r.name] = r;
    // memberships is keyed on both columns, not just the first as relation sets it.
    c.relations["memberships"].primary_key = {"user_id", "channel_id"};
    // display_name is a computed field, not a column of users.
    c.relations["users"].computed_fields = {"display_name"};
    c.foreign_keys = {
        {"messages_channel_id_fkey", "messages", {"channel_id"}, "channels", {"id"}},
        {"messages_author_id_fkey", "messages", {"author_id"}, "users", {"id"}},
        {"messages_parent_id_fkey", "messages", {"parent_id"}, "messages", {"id"}},
        {"channels_owner_id_fkey", "channels", {"owner_id"}, "users", {"id"}},
        {"memberships_user_id_fkey", "memberships", {"user_id"}, "users", {"id"}},
        {"memberships_channel_id_fkey", "memberships", {"channel_id"}, "channels", {"id"}},
    };
    return c;
}

// Either SQL with its params or an error; an empty error code means the build succeeded.
struct Built {
    std::string sql;
    std::vector<std::string> params;
    rest::ApiError error;
};

// Runs the whole pipeline: splits the target at '?', prefixes "/rest/v1/", parses the API request,
// plans it against the catalogue and builds the statement, returning the first stage's error.
Built build(const std::string& target, const std::string& method = "GET") {
    // The catalogue is built once and shared by every call.
    static const db::Catalog catalog = chat_catalog();
    http::Request req;
    req.method = method;
    auto q = target.find('?');
    req.path = "/rest/v1/" + target.substr(0, q);
    if (q != std::string::npos) req.query = target.substr(q + 1);
    // A POST gets a fixed one-row body, so writes have a row to insert.
    if (method == "POST") req.body = R"({"id":"1"})";
    req.headers["prefer"] = "return=representation";
    // substr(9) drops "/rest/v1/", leaving e.g. "messages".
    auto api = rest::parse_api_request(req, std::string_view(req.path).substr(9));
    if (!api) return {"", {}, api.error()};
    auto plan = rest::make_plan(std::move(*api), catalog);
    if (!plan) return {"", {}, plan.error()};
    auto st = rest::build_statement(*plan);
    Built out{st.text, {}, {}};
    // Null params become "<null>" so they compare as plain strings.
    for (const auto& p : st.params) out.params.push_back(p.value_or("<null>"));
    return out;
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

}  // namespace

// Embeds become LATERAL subqueries, row_to_json for to-one and json_agg for to-many, under pgrst_N
// aliases; each case lists fragments that must appear in the SQL.
TEST(Embedding, RelationshipsBecomeLateralSubqueries) {
    struct Case {
        const char* query;
        std::vector<std::string> fragments;
    };
    const Case cases[] = {
        // to-one through the message's key, under an alias
        {"messages?select=body,author:users(name)",
         {R"(SELECT "messages"."body" AS "body", "pgrst_2".body AS "author" FROM "public"."messages" LEFT JOIN LATERAL (SELECT row_to_json(_e) AS body FROM (SELECT "pgrst_1"."name" AS "name" FROM "public"."users" AS "pgrst_1" WHERE "pgrst_1"."id" = "messages"."author_id") _e) AS "pgrst_2" ON true)"}},
        // to-many with its own filter, order and limit
        {"channels?select=title,messages(body)&messages.likes=gt.2&messages.order=id.desc&"
         "messages.limit=3",
         {R"(SELECT json_agg(_e) AS body FROM (SELECT "pgrst_1"."body" AS "body" FROM "public"."messages" AS "pgrst_1" WHERE "pgrst_1"."channel_id" = "channels"."id" AND "pgrst_1"."likes" > $1 ORDER BY "pgrst_1"."id" DESC LIMIT 3) _e)",
          R"(coalesce("pgrst_2".body, '[]') AS "messages")"}},
        // many-to-many through the join table
        {"users?select=name,channels!memberships(title)",
         {R"(FROM "public"."channels" AS "pgrst_1" JOIN "public"."memberships" AS "pgrst_2" ON "pgrst_2"."channel_id" = "pgrst_1"."id" WHERE "pgrst_2"."user_id" = "users"."id")"}},
        // !inner drops parents without a match, in the rows and in the count
        {"channels?select=id,messages!inner(id)&messages.body=eq.hi",
         {R"(INNER JOIN LATERAL (SELECT json_agg(_e))", R"(ON "pgrst_2".body IS NOT NULL)"}},
        // a spread lifts the columns of a to-one embed into the parent
        {"messages?select=id,...users(name)",
         {R"("messages"."id" AS "id", "pgrst_2".*)",
          R"(LEFT JOIN LATERAL (SELECT "pgrst_1"."name" AS "name" FROM "public"."users" AS "pgrst_1" WHERE)"}},
        // self reference: the referencing column hint picks the parent, the referenced one the
        // replies
        {"messages?select=id,parent:messages!parent_id(id),replies:messages!id(id)",
         {R"(WHERE "pgrst_1"."id" = "messages"."parent_id")",
          R"(WHERE "pgrst_3"."parent_id" = "messages"."id")"}},
        // a key name as hint, nested embeds
        {"channels?select=title,messages!messages_channel_id_fkey(body,users(name))",
         {R"(WHERE "pgrst_2"."id" = "pgrst_1"."author_id")"}},
        // aggregates, alone and inside an embed, with casts and grouping
        {"messages?select=channel_id,total:likes.sum()::text,count()",
         {R"("messages"."channel_id" AS "channel_id", CAST(pg_catalog.sum("messages"."likes") AS text) AS "total", pg_catalog.count(*) AS "count")",
          R"(GROUP BY "messages"."channel_id")"}},
        {"channels?select=title,messages(count())", {R"(SELECT pg_catalog.count(*) AS "count")"}},
        // a computed field reads like a column, in attribute notation
        {"users?select=display_name&display_name=eq.Ada&order=display_name",
         {R"(SELECT "users"."display_name" AS "display_name")",
          R"(WHERE "users"."display_name" = $1 ORDER BY "users"."display_name" ASC)"}},
        // JSON paths in select and order, quoted names with spaces
        {"users?select=\"first name\",city:profile->address->>city&order=profile->>age.desc",
         {R"("users"."first name" AS "first name", "users"."profile" -> $1::text ->> $2::text AS "city")",
          R"(ORDER BY "users"."profile" ->> $3::text DESC)"}},
        // JSON paths in filters, at the top, in logic trees and on an embed; keys are bound
        {"users?profile->address->>city=eq.Paris&or=(profile->>age.gt.30,profile->tags->0.is.null)",
         {R"(WHERE "users"."profile" -> $1::text ->> $2::text = $3 AND ("users"."profile" ->> $4::text > $5 OR "users"."profile" -> $6::text -> $7::integer IS NULL))"}},
        {"messages?select=id,users(name)&users.profile->>city=in.(Oslo,Rome)",
         {R"("pgrst_1"."profile" ->> $1::text = ANY ($2))"}},
        // an embed's name (or alias) filtered on null: parents without, or with, related rows
        {"channels?select=id,messages(id)&messages=is.null",
         {R"(WHERE NOT EXISTS (SELECT "pgrst_3"."id" AS "id" FROM "public"."messages" AS "pgrst_3" WHERE "pgrst_3"."channel_id" = "channels"."id"))"}},
        {"channels?select=id,posts:messages(id)&posts=not.is.null&posts.likes=gt.3&id=neq.9",
         {R"(WHERE "channels"."id" <> $2 AND EXISTS (SELECT "pgrst_3"."id" AS "id" FROM "public"."messages" AS "pgrst_3" WHERE "pgrst_3"."channel_id" = "channels"."id" AND "pgrst_3"."likes" > $3))"}},
        {"messages?select=id,parent:messages!parent_id(id)&parent=is.null",
         {R"(NOT EXISTS (SELECT "pgrst_3"."id" AS "id" FROM "public"."messages" AS "pgrst_3" WHERE "pgrst_3"."id" = "messages"."parent_id"))"}},
        // nested: channels whose messages include at least one without replies
        {"channels?select=id,messages(id,replies:messages!id(id))&messages=not.is.null&"
         "messages.replies=is.null",
         {R"(AND NOT EXISTS (SELECT "pgrst_)", R"(EXISTS (SELECT "pgrst_)"}},
    };
    // Every query must build without an error code before its fragments are checked.
    for (const auto& c : cases) {
        auto b = build(c.query);
        ASSERT_EQ(b.error.code, "") << c.query << ": " << b.error.message;
        for (const auto& f : c.fragments)
            EXPECT_TRUE(contains(b.sql, f)) << c.query << "\n" << b.sql;
    }
    // Only the embed's filter value "hi" is bound as a parameter.
    auto count = build("channels?select=id,messages!inner(id)&messages.body=eq.hi");
    EXPECT_EQ(count.params, std::vector<std::string>{"hi"});
    auto keys = build("users?profile->address->>city=eq.Paris");
    // JSON path keys are bound ahead of the filter value: "address" $1, "city" $2, "Paris" $3.
    EXPECT_EQ(keys.params, (std::vector<std::string>{"address", "city", "Paris"}));
    auto path = build("users?select=profile->tags->0");
    // A numeric path step is cast to integer and becomes the alias "0"; it is $2 because "tags" is
    // $1.
    EXPECT_TRUE(contains(path.sql, R"(-> $2::integer AS "0")")) << path.sql;
}

// In a write the embed refers to pgrst_source rather than to the table name, so it joins against
// the written rows.
TEST(Embedding, WritesEmbedInTheirAnswer) {
    auto b = build("messages?select=id,users(name)", "POST");
    ASSERT_EQ(b.error.code, "") << b.error.message;
    EXPECT_TRUE(contains(
        b.sql, R"(WHERE "pgrst_1"."id" = pgrst_source."author_id") _e) AS "pgrst_2" ON true)"))
        << b.sql;
}

// Ambiguous relationships answer 300 PGRST201: channels reach users both by owner and through
// memberships, and messages reach messages both ways along parent_id; unknown relationships give
// PGRST200, unknown columns 42703 and syntax errors PGRST100.
TEST(Embedding, RefusedEmbedsAnswerWithTheirCode) {
    struct Bad {
        const char* query;
        int status;
        const char* code;
    };
    const Bad cases[] = {
        {"messages?select=nope(*)", 400, "PGRST200"},
        {"users?select=memberships!nope(*)", 400, "PGRST200"},
        {"channels?select=users(name)", 300, "PGRST201"},
        {"messages?select=messages(id)", 300, "PGRST201"},
        {"channels?select=...messages(body)", 400, "PGRST119"},
        {"channels?select=title&messages.order=id", 400, "PGRST108"},
        {"channels?select=messages(secret)", 400, "42703"},
        {"channels?select=messages(id)&messages.secret=eq.1", 400, "42703"},
        {"channels?select=messages(id", 400, "PGRST100"},
        {"channels?select=messages!a!b(id)", 400, "PGRST100"},
        {"messages?select=likes.median()", 400, "PGRST100"},
        {"messages?select=count(),users(name)", 400, "PGRST100"},
        {"users?select=profile->", 400, "PGRST100"},
        {"users?select=profile->a;drop", 400, "PGRST100"},
        {"users?profile->=eq.1", 400, "PGRST100"},
        {"users?profile->a;drop=eq.1", 400, "PGRST100"},
        {"users?secret->>a=eq.1", 400, "42703"},
        {"channels?select=id,messages(id)&messages.secret->>a=eq.1", 400, "42703"},
        // only is.null / not.is.null apply to an embed, and only to one in the select list
        {"channels?select=id,messages(id)&messages=eq.1", 400, "42703"},
        {"channels?select=id&messages=is.null", 400, "42703"},
        {"channels?select=id,messages(id)&messages=is.true", 400, "42703"},
    };
    for (const auto& c : cases) {
        auto b = build(c.query);
        EXPECT_EQ(b.error.code, c.code) << c.query;
        EXPECT_EQ(b.error.status, c.status) << c.query;
    }
    // The hint names both candidates for channels to users: the owner key and the memberships
    // table.
    auto ambiguous = build("channels?select=users(name)");
    EXPECT_EQ(ambiguous.error.hint,
              "Try changing 'users' to one of the following: 'users!channels_owner_id_fkey', "
              "'users!memberships'. Find the desired relationship in the 'details' key.");
    // The details list the candidates with their cardinality, one of them many-to-many.
    EXPECT_TRUE(contains(ambiguous.error.details, R"("cardinality":"many-to-many")"));
}
