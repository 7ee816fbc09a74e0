// Content lines, escaping, folding and the VCALENDAR / VEVENT layout of the feed.
#include "feeds/ical_writer.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <cctype>
#include <chrono>

namespace orvanta::feeds {
namespace {

// A UTF-8 continuation byte has the form 10xxxxxx.
bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

std::string upper(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Strips only spaces, tabs and CRs. An all-blank view gives an empty string.
std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

/// The day after the later of two "YYYYMMDD" dates: DTEND of an all-day event is exclusive.
std::string day_after(const std::string& a, const std::string& b) {
    // Comparing the strings works because the dates are fixed-width YYYYMMDD, so text order is
    // date order.
    const std::string& last = std::max(a, b);
    using namespace std::chrono;
    auto ymd = year_month_day{year{std::stoi(last.substr(0, 4))},
                              month{static_cast<unsigned>(std::stoi(last.substr(4, 2)))},
                              day{static_cast<unsigned>(std::stoi(last.substr(6, 2)))}};
    // sys_days arithmetic carries across month and year ends, so 20241231 gives 20250101.
    year_month_day next{sys_days{ymd} + days{1}};
    return fmt::format("{:04}{:02}{:02}", static_cast<int>(next.year()),
                       static_cast<unsigned>(next.month()), static_cast<unsigned>(next.day()));
}

// Only the "YYYY-MM-DD" shape passes, and any other exception text is skipped.
bool is_date(std::string_view d) {
    return d.size() == 10 && d[4] == '-' && d[7] == '-' &&
           std::all_of(d.begin(), d.end(), [](char c) { return std::isdigit(c) || c == '-'; });
}

// Builds name, params, colon and value, then folds the line and ends it with CRLF, for example
// "DTSTART;VALUE=DATE:20250101".
void line(std::string& out, std::string_view name, std::string_view value,
          std::string_view params = {}) {
    out += fold_line(fmt::format("{}{}:{}", name, params, value));
    out += "\r\n";
}

void event_lines(std::string& out, const IcsEvent& e, std::string_view now) {
    out += "BEGIN:VEVENT\r\n";
    line(out, "UID", fmt::format("{}@{}", e.uid, k_uid_domain));
    line(out, "SUMMARY", escape_text(e.summary));
    line(out, "DTSTAMP", now);
    if (e.all_day) {
        line(out, "DTSTART", e.start, ";VALUE=DATE");
        // An event with start and end both 20250101 gets DTEND 20250102.
        line(out, "DTEND", day_after(e.start, e.end), ";VALUE=DATE");
    } else {
        line(out, "DTSTART", e.start);
        // The stamps share one form, so their text order is their time order.
        if (e.end > e.start) line(out, "DTEND", e.end);
    }
    if (e.description && !e.description->empty())
        line(out, "DESCRIPTION", escape_text(*e.description));
    line(out, "STATUS", e.status);
    if (e.priority) line(out, "PRIORITY", std::to_string(*e.priority));
    // Each category is escaped on its own, and the separating commas stay unescaped.
    if (!e.categories.empty()) {
        std::string joined;
        for (const auto& c : e.categories) joined += (joined.empty() ? "" : ",") + escape_text(c);
        line(out, "CATEGORIES", joined);
    }
    // EXDATEs are written only alongside an RRULE.
    if (e.rrule) {
        line(out, "RRULE", *e.rrule);
        for (const auto& d : e.exdates) {
            if (!is_date(d)) continue;
            std::string date = d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2);
            if (e.all_day)
                line(out, "EXDATE", date, ";VALUE=DATE");
            else
                line(out, "EXDATE", date + e.start.substr(8));
        }
    }
    if (e.created) line(out, "CREATED", *e.created);
    if (e.last_modified) line(out, "LAST-MODIFIED", *e.last_modified);
    out += "END:VEVENT\r\n";
}

}  // namespace

// Backslash, semicolon and comma get a backslash before them. CRLF, a lone CR and a lone LF each
// become one literal \n.
std::string escape_text(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' || c == ';' || c == ',') {
            out += '\\';
            out += c;
        } else if (c == '\r') {
            out += "\\n";
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// The first segment takes 75 bytes and later ones 74, because each continuation begins with a
// space, so no physical line exceeds 75 bytes.
std::string fold_line(std::string_view line) {
    std::string out;
    std::size_t pos = 0, limit = 75;
    while (line.size() - pos > limit) {
        std::size_t cut = pos + limit;
        while (cut > pos && continuation(static_cast<unsigned char>(line[cut]))) --cut;
        out.append(line.substr(pos, cut - pos));
        out += "\r\n ";
        pos = cut;
        limit = 74;
    }
    out.append(line.substr(pos));
    return out;
}

// Returns the first line starting with "RRULE:" (case-insensitive) without that prefix, or the
// first line starting with "FREQ=" as it stands. With neither, it returns nullopt.
std::optional<std::string> rule_value(std::string_view stored) {
    std::size_t pos = 0;
    while (pos <= stored.size()) {
        auto nl = stored.find('\n', pos);
        // When no newline follows, npos as the count takes the rest of the text.
        std::string l = trim(stored.substr(pos, nl == std::string_view::npos ? nl : nl - pos));
        std::string u = upper(l);
        if (u.rfind("RRULE:", 0) == 0) return l.substr(6);
        if (u.rfind("FREQ=", 0) == 0) return l;
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return std::nullopt;
}

std::string write_calendar(const std::vector<IcsEvent>& events, std::string_view now_stamp,
                           std::string_view time_zone) {
    std::string out =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orvanta//Calendar Export//EN\r\n"
        "CALSCALE:GREGORIAN\r\nMETHOD:PUBLISH\r\n";
    line(out, "X-WR-CALNAME", escape_text("Orvanta Calendar"));
    line(out, "X-WR-CALDESC", escape_text("Exported from Orvanta"));
    // The time zone is written as stored, without escaping.
    line(out, "X-WR-TIMEZONE", time_zone);
    for (const auto& e : events) event_lines(out, e, now_stamp);
    out += "END:VCALENDAR\r\n";
    return out;
}

}  // namespace orvanta::feeds
