// Row filters of postgres_changes subscriptions: parsing the client's syntax and matching
// records, as tables of cases.
#include <gtest/gtest.h>

#include "realtime/change.hpp"
#include "realtime/filter.hpp"

namespace orvanta::realtime {
namespace {

namespace json = boost::json;

// One record holding each kind of value filters compare: text, integer, float, boolean, null, a
// timestamp string and a title containing a comma.
const json::object k_record = json::parse(R"({
    "id": "7f1c2a1e-0000-4000-8000-000000000001", "user_id": "u1", "ai_credits": 3,
    "title": "a,b", "done": false, "read_at": null, "score": 2.5,
    "created_at": "2024-05-01T10:00:00+00:00"})")
                                  .as_object();

// One row of the parameterised table: filter text and whether it should match k_record.
struct MatchCase {
    const char* filter;
    bool expected;
};

class FilterMatch : public testing::TestWithParam<MatchCase> {};

// Every case must parse; malformed filters are tested separately in FilterParse.
TEST_P(FilterMatch, AgainstRecord) {
    auto parsed = parse_filter(GetParam().filter);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(matches(*parsed, k_record), GetParam().expected) << GetParam().filter;
}

// Worked cases: "ai_credits=lt.10" holds because 3 < 10 as numbers, "ai_credits=eq.3.0" holds as 3
// equals 3.0, "done=eq.f" matches false, and the empty filter and "missing=is.null" match as well,
// since an absent column counts as null.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilterMatch,
    testing::Values(
        MatchCase{"", true}, MatchCase{"user_id=eq.u1", true}, MatchCase{"user_id=eq.u2", false},
        MatchCase{"user_id=neq.u2", true},
        // numbers compare as numbers, not as text ("10" < "3" as text)
        MatchCase{"ai_credits=lt.10", true}, MatchCase{"ai_credits=gt.10", false},
        MatchCase{"ai_credits=gte.3", true}, MatchCase{"ai_credits=lte.2", false},
        MatchCase{"score=gt.2.4", true}, MatchCase{"ai_credits=eq.3.0", true},
        MatchCase{"created_at=gt.2024-04-30", true}, MatchCase{"created_at=lt.2024-04-30", false},
        MatchCase{"ai_credits=in.(1,2,3)", true}, MatchCase{"ai_credits=in.(1,2)", false},
        MatchCase{R"(title=in.("a,b",c))", true}, MatchCase{R"(title=eq."a,b")", true},
        MatchCase{"done=eq.false", true}, MatchCase{"done=eq.f", true},
        MatchCase{"done=is.false", true}, MatchCase{"done=is.true", false},
        MatchCase{"read_at=is.null", true}, MatchCase{"user_id=is.null", false},
        MatchCase{"missing=is.null", true},
        // a null satisfies no comparison, negated or not
        MatchCase{"read_at=eq.x", false}, MatchCase{"read_at=neq.x", false},
        MatchCase{"read_at=not.eq.x", false}, MatchCase{"read_at=not.is.null", false},
        MatchCase{"user_id=not.eq.u2", true}, MatchCase{"user_id=not.in.(u1,u3)", false},
        // several conditions must all hold
        MatchCase{"user_id=eq.u1,ai_credits=gt.1", true},
        MatchCase{"user_id=eq.u1,ai_credits=gt.5", false}));

// In "title=eq.a,b" nothing after the comma looks like a name followed by "=", so the value stays
// "a,b"; the second filter splits at ",user_id=" and unescapes the quote in "x\"y".
TEST(FilterParse, SplitsOnlyWhereANewConditionStarts) {
    auto unquoted = parse_filter("title=eq.a,b");
    ASSERT_TRUE(unquoted);
    ASSERT_EQ(unquoted->size(), 1u);
    EXPECT_EQ(unquoted->front().values, std::vector<std::string>{"a,b"});
    auto two = parse_filter(R"(title=in.("x\"y",z),user_id=not.eq.u1)");
    ASSERT_TRUE(two);
    ASSERT_EQ(two->size(), 2u);
    EXPECT_EQ((*two)[0].values, (std::vector<std::string>{"x\"y", "z"}));
    EXPECT_TRUE((*two)[1].negate);
}

// Refused in turn: no operator, an empty column, an unknown operator, no value after eq, an in
// list without parentheses, an unclosed quote, and is with a value other than null, true or false.
TEST(FilterParse, RejectsMalformedFilters) {
    for (const char* bad : {"user_id", "=eq.1", "user_id=like.a%", "user_id=eq", "id=in.1,2",
                            R"(title=eq."open)", "done=is.maybe"})
        EXPECT_FALSE(parse_filter(bad)) << bad;
}

// Each pair sits exactly at a limit and one past it: 16 conditions, 256 in-list values, a
// 63-character name, and a whole filter of 16384 characters, since "a=eq." is 5 plus 16384 - 5.
TEST(FilterParse, KeepsFiltersWithinTheirBounds) {
    auto conditions = [](int n) {
        std::string text = "a=eq.1";
        for (int i = 1; i < n; ++i) text += ",a=eq.1";
        return text;
    };
    auto in_list = [](int n) {
        std::string text = "a=in.(0";
        for (int i = 1; i < n; ++i) text += "," + std::to_string(i);
        return text + ")";
    };
    struct Bound {
        std::string within, past;
    };
    for (const auto& [within, past] :
         {Bound{conditions(16), conditions(17)}, Bound{in_list(256), in_list(257)},
          Bound{std::string(63, 'c') + "=eq.1", std::string(64, 'c') + "=eq.1"},
          Bound{"a=eq." + std::string(16 * 1024 - 5, 'x'),
                "a=eq." + std::string(16 * 1024 - 4, 'x')}}) {
        EXPECT_TRUE(parse_filter(within)) << within.substr(0, 80);
        EXPECT_FALSE(parse_filter(past)) << past.substr(0, 80);
    }
    // A huge name after a comma is not a second condition: the bound on size refuses it, and
    // below that bound the scan past each comma stops at the next non-name character.
    EXPECT_FALSE(parse_filter("a=eq.1," + std::string(100'000, 'n') + "=eq.2"));
    // 16000 commas make 16005 characters, under the size bound; no comma starts a name, so all of
    // them stay in one value.
    auto commas = parse_filter("a=eq." + std::string(16'000, ','));
    ASSERT_TRUE(commas);
    EXPECT_EQ(commas->front().values.front(), std::string(16'000, ','));
}

// A binding gives event, schema, optional table and filter; the column list passed in decides
// which columns a filter may name.
TEST(Subscription, ChecksBindingsAndMatchesChanges) {
    const std::vector<std::string> columns{"id", "user_id", "ai_credits"};
    auto binding = [](const char* text) { return json::parse(text); };
    // TRUNCATE is not an event a subscription may ask for.
    EXPECT_FALSE(
        parse_subscription(binding(R"({"event":"TRUNCATE","schema":"public"})"), 1, columns));
    // "secret" is not in the column list, so the filter is refused.
    EXPECT_FALSE(parse_subscription(
        binding(R"({"event":"*","schema":"public","table":"t","filter":"secret=eq.1"})"), 1,
        columns));
    // A filter without a table is refused.
    EXPECT_FALSE(parse_subscription(
        binding(R"({"event":"*","schema":"public","filter":"id=eq.1"})"), 1, columns));

    auto sub = parse_subscription(
        binding(
            R"({"event":"update","schema":"public","table":"profiles","filter":"user_id=eq.u1"})"),
        7, columns);
    ASSERT_TRUE(sub) << sub.error();
    // describe echoes the id 7 and keeps the event as the client wrote it, in lower case.
    EXPECT_EQ(
        json::serialize(describe(*sub)),
        R"({"id":7,"event":"update","schema":"public","table":"profiles","filter":"user_id=eq.u1"})");

    // Builds a change whose row goes into old_record for DELETE and into record otherwise.
    auto change = [](const char* type, const char* table, const char* user) {
        Change c{"public", table, type};
        json::object row{{"id", "r"}, {"user_id", user}};
        (std::string(type) == "DELETE" ? c.old_record : c.record) = row;
        return c;
    };
    // The event "update" matches the change type "UPDATE"; a different type, table or user_id does
    // not.
    EXPECT_TRUE(concerns(*sub, change("UPDATE", "profiles", "u1")));
    EXPECT_FALSE(concerns(*sub, change("INSERT", "profiles", "u1")));
    EXPECT_FALSE(concerns(*sub, change("UPDATE", "tasks", "u1")));
    EXPECT_FALSE(concerns(*sub, change("UPDATE", "profiles", "u2")));

    // With no table and no filter, an empty column list is accepted, and describe reports table
    // and filter as null.
    auto all_tables = parse_subscription(binding(R"({"event":"*","schema":"public"})"), 8, {});
    ASSERT_TRUE(all_tables);
    EXPECT_EQ(json::serialize(describe(*all_tables)),
              R"({"id":8,"event":"*","schema":"public","table":null,"filter":null})");
    auto deletes = parse_subscription(
        binding(R"({"event":"DELETE","schema":"public","table":"tasks","filter":"user_id=eq.u1"})"),
        9, columns);
    ASSERT_TRUE(deletes);
    // A DELETE is filtered on the old row.
    EXPECT_TRUE(concerns(*deletes, change("DELETE", "tasks", "u1")));
    // "*" with no table covers a DELETE on any table.
    EXPECT_TRUE(concerns(*all_tables, change("DELETE", "tasks", "u1")));
}

}  // namespace
}  // namespace orvanta::realtime
