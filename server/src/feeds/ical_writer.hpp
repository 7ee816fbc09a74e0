// The iCalendar (RFC 5545) writer of the subscription feed: the same file the front end's
// export writes (one VEVENT per item, recurring items once with RRULE and EXDATE, times in UTC
// or as dates, text escaped, lines folded at 75 octets, CR LF line ends). Pure: no database.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::feeds {

/// One event as the writer takes it; times are already in their written form.
struct IcsEvent {
    std::string uid;  // the record id; the writer adds the domain
    std::string summary;
    std::optional<std::string> description;
    bool all_day = false;
    std::string start;   // "YYYYMMDD" when all-day, else "YYYYMMDDTHHMMSSZ"
    std::string end;     // same form as `start`
    std::string status;  // CONFIRMED or TENTATIVE
    std::optional<int> priority;
    std::vector<std::string> categories;
    std::optional<std::string> rrule;          // what follows "RRULE:"
    std::vector<std::string> exdates;          // skipped occurrence dates, "YYYY-MM-DD"
    std::optional<std::string> created;        // UTC stamp
    std::optional<std::string> last_modified;  // UTC stamp
};

/// The domain after the at sign in event UIDs (the same as the front end's export).
inline constexpr std::string_view k_uid_domain = "orvanta.app";

/// "\" ";" "," and line breaks escaped as TEXT values require.
std::string escape_text(std::string_view text);

/// Splits a content line into pieces of at most 75 octets (74 after the first, each continued
/// with CR LF and a space), never inside a UTF-8 character.
std::string fold_line(std::string_view line);

/// The value of a stored rule text's RRULE line ("DTSTART:...\nRRULE:FREQ=..." or a bare rule).
std::optional<std::string> rule_value(std::string_view stored);

/// The whole calendar; `now_stamp` is DTSTAMP's UTC value.
std::string write_calendar(const std::vector<IcsEvent>& events, std::string_view now_stamp,
                           std::string_view time_zone);

}  // namespace orvanta::feeds
