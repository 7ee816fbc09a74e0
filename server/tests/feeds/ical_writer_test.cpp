// The feed's iCalendar writer: its pieces as tables, and the whole file against the fixture the
// front end's export writer is checked against too, so the two writers stay one format.
#include "feeds/ical_writer.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

namespace orvanta::feeds {
namespace {
namespace json = boost::json;

std::string read(const std::string& name) {
    std::ifstream in(std::string(ORVANTA_ICS_FIXTURES) + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

/// "2026-03-23T08:00:00Z" -> "20260323T080000Z"; "2026-03-31" -> "20260331".
std::string stamp(std::string_view iso) {
    std::string out;
    for (char c : iso)
        if (c != '-' && c != ':') out += c;
    return out;
}

TEST(IcalWriter, EscapesTextValues) {
    EXPECT_EQ(escape_text("a;b,c\\d"), "a\\;b\\,c\\\\d");
    EXPECT_EQ(escape_text("one\ntwo\r\nthree\rfour"), "one\\ntwo\\nthree\\nfour");
}

TEST(IcalWriter, FoldsAtSeventyFiveOctetsWithoutSplittingCharacters) {
    struct Case {
        std::string line;
        std::vector<std::size_t> sizes;  // octets per physical line, continuation space included
    };
    std::string e_acute = "\xC3\xA9";
    std::string accents;
    for (int i = 0; i < 40; ++i) accents += e_acute;  // 80 octets of two-octet characters
    for (const Case& c :
         {Case{std::string(75, 'a'), {75}}, Case{std::string(76, 'a'), {75, 2}},
          Case{std::string(75 + 74 + 1, 'a'), {75, 75, 2}}, Case{"D:" + accents, {74, 9}}}) {
        std::string folded = fold_line(c.line);
        std::vector<std::size_t> sizes;
        std::size_t pos = 0;
        while (true) {
            auto end = folded.find("\r\n", pos);
            sizes.push_back((end == std::string::npos ? folded.size() : end) - pos);
            if (end == std::string::npos) break;
            EXPECT_EQ(folded[end + 2], ' ');
            pos = end + 2;
        }
        EXPECT_EQ(sizes, c.sizes) << c.line;
        std::string unfolded;
        for (std::size_t i = 0; i < folded.size(); ++i) {
            if (folded.compare(i, 3, "\r\n ") == 0)
                i += 2;
            else
                unfolded += folded[i];
        }
        EXPECT_EQ(unfolded, c.line);
    }
}

TEST(IcalWriter, TakesTheRuleLineOfAStoredRule) {
    EXPECT_EQ(rule_value("DTSTART:20260323T080000Z\nRRULE:FREQ=WEEKLY;BYDAY=MO"),
              "FREQ=WEEKLY;BYDAY=MO");
    EXPECT_EQ(rule_value("FREQ=DAILY;COUNT=3"), "FREQ=DAILY;COUNT=3");
    EXPECT_EQ(rule_value("DTSTART:20260323T080000Z"), std::nullopt);
    EXPECT_EQ(rule_value(""), std::nullopt);
}

TEST(IcalWriter, WritesTheSharedFixture) {
    auto fixture = json::parse(read("calendar.json")).as_object();
    std::vector<IcsEvent> events;
    for (const auto& v : fixture.at("events").as_array()) {
        const auto& o = v.as_object();
        auto text = [&](const char* k) -> std::optional<std::string> {
            if (!o.contains(k)) return std::nullopt;
            return std::string(o.at(k).as_string());
        };
        IcsEvent e;
        e.uid = *text("uid");
        e.summary = *text("summary");
        e.description = text("description");
        e.all_day = o.at("allDay").as_bool();
        e.start = stamp(*text("start"));
        e.end = stamp(*text("end"));
        e.status = *text("status");
        if (o.contains("priority")) e.priority = static_cast<int>(o.at("priority").as_int64());
        for (const auto& c : o.at("categories").as_array())
            e.categories.emplace_back(c.as_string());
        e.rrule = text("rrule");
        if (o.contains("exdates"))
            for (const auto& d : o.at("exdates").as_array()) e.exdates.emplace_back(d.as_string());
        if (auto c = text("created")) e.created = stamp(*c);
        if (auto m = text("lastModified")) e.last_modified = stamp(*m);
        events.push_back(std::move(e));
    }
    std::string written = write_calendar(events, stamp(fixture.at("now").as_string()),
                                         std::string(fixture.at("timeZone").as_string()));
    EXPECT_EQ(written, read("calendar.ics"));
}

}  // namespace
}  // namespace orvanta::feeds
