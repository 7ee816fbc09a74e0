// Urgency and date reading; see urgency.hpp. Phrases are matched on folded word sequences so
// accents and capitals do not matter; numeric dates are matched on the raw text.
#include "urgency.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <regex>

#include "text.hpp"

namespace orvanta::ai::local {
namespace {

using namespace std::chrono;

// Entries are compared with folded words, so they are written lower-case and without accents, and
// multi-word entries use single spaces as match_phrase expects.
constexpr std::array<std::string_view, 22> k_urgent = {
    "urgent",         "urgente",      "urgents",          "urgence",    "asap",
    "immediatement",  "immediately",  "critique",         "critical",   "bloquant",
    "bloquante",      "blocker",      "prioritaire",      "important",  "importante",
    "crucial",        "au plus vite", "des que possible", "sans delai", "high priority",
    "priorite haute", "right away"};

// "pas urgent" and "pas important" contain words that are also in k_urgent; they win only because
// read_urgency scans this list first and marks their words as used.
constexpr std::array<std::string_view, 19> k_relaxed = {
    "un jour",     "someday",        "eventuellement",      "si possible",
    "plus tard",   "later",          "optionnel",           "optionnelle",
    "optional",    "nice to have",   "quand j'ai le temps", "pas urgent",
    "not urgent",  "basse priorite", "low priority",        "bonus",
    "peu importe", "pas important",  "peu important"};

// An entry's position plus one is the month number, so both month lists must stay in calendar
// order.
constexpr std::array<std::string_view, 12> k_months_fr = {
    "janvier", "fevrier", "mars",      "avril",   "mai",      "juin",
    "juillet", "aout",    "septembre", "octobre", "novembre", "decembre"};
constexpr std::array<std::string_view, 12> k_months_en = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
// Index 0 = Sunday, as std::chrono::weekday counts.
constexpr std::array<std::string_view, 7> k_days_fr = {"dimanche", "lundi",    "mardi", "mercredi",
                                                       "jeudi",    "vendredi", "samedi"};
constexpr std::array<std::string_view, 7> k_days_en = {"sunday",   "monday", "tuesday", "wednesday",
                                                       "thursday", "friday", "saturday"};

// Parses a whole folded word as an integer and accepts the French ordinal "1er"; a trailing
// non-digit, as in "3e" or "12h", gives nullopt.
std::optional<int> small_number(std::string_view folded) {
    if (folded.ends_with("er")) folded.remove_suffix(2);  // "1er"
    int value = 0;
    auto [ptr, ec] = std::from_chars(folded.data(), folded.data() + folded.size(), value);
    if (ec != std::errc{} || ptr != folded.data() + folded.size()) return std::nullopt;
    return value;
}

// Returns the position of `word` in `names`, or -1, so the larger of a French and an English
// lookup is the hit, if there is one.
template <std::size_t N>
int index_of(const std::array<std::string_view, N>& names, std::string_view word) {
    auto it = std::find(names.begin(), names.end(), word);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

// A day and month without a year means the next such day: dates more than two months back are
// taken to be next year's.
date with_inferred_year(int day, int month, date today) {
    // Example: on 2025-11-20, "3 janvier" first gives 2025-01-03, which is 321 days back, so it
    // becomes 2026-01-03; "12 mars" read on 2025-04-15 is only 34 days back and stays in the past.
    date d{today.year(), std::chrono::month(month), std::chrono::day(day)};
    // An impossible day such as 31 February fails ok() and is returned unchanged; the callers'
    // ok() checks then drop it.
    if (d.ok() && days_between(today, d) < -60)
        d = date{today.year() + years(1), d.month(), d.day()};
    return d;
}

// Goes through sys_days so month and year boundaries roll over: 2025-01-30 plus 3 days is
// 2025-02-02.
date add_days(date d, int n) { return date{sys_days(d) + days(n)}; }

// A resolved date with the byte range of its phrase in the original text, so the caller can quote
// it as written.
struct dated_phrase {
    date when;
    std::size_t begin, end;
};

// At each position, tries relative words, "this week", "end of the month", weekday names, "in N
// days/weeks", "day month [year]" and "month day" in that order; the first kind that matches
// records a date, and the loop goes on at the next position.
std::vector<dated_phrase> word_dates(const std::vector<folded_word>& words, date today) {
    std::vector<dated_phrase> found;
    // Drops dates that fail ok(); the range runs from the start of the first matched word to the
    // end of the last one.
    auto add = [&](date d, std::size_t first, std::size_t count) {
        if (d.ok()) found.push_back({d, words[first].begin, words[first + count - 1].end});
    };
    // c_encoding gives 0 for Sunday through 6 for Saturday, the same indexing as k_days_fr and
    // k_days_en.
    const weekday today_wd{sys_days(today)};
    struct relative {
        std::string_view phrase;
        int days;
    };
    // Day offsets from today; "semaine prochaine" and "next week" both mean the same weekday seven
    // days later.
    const std::array<relative, 9> relatives = {{{"aujourd'hui", 0},
                                                {"today", 0},
                                                {"ce soir", 0},
                                                {"tonight", 0},
                                                {"apres-demain", 2},
                                                {"demain", 1},
                                                {"tomorrow", 1},
                                                {"semaine prochaine", 7},
                                                {"next week", 7}}};
    for (std::size_t i = 0; i < words.size(); ++i) {
        bool matched = false;
        for (const auto& r : relatives) {
            if (std::size_t n = match_phrase(words, i, r.phrase)) {
                add(add_days(today, r.days), i, n);
                matched = true;
                break;
            }
        }
        if (matched) continue;
        // At most one of the two phrases can match at one position, so the sum is that phrase's
        // length; the date is the coming Sunday, or today on a Sunday: on a Wednesday, (7 - 3) % 7
        // = 4 days ahead.
        if (std::size_t n =
                match_phrase(words, i, "cette semaine") + match_phrase(words, i, "this week")) {
            add(add_days(today, static_cast<int>((7 - today_wd.c_encoding()) % 7)), i, n);
            continue;
        }
        if (std::size_t n = std::max(match_phrase(words, i, "fin du mois"),
                                     match_phrase(words, i, "end of the month"))) {
            // The last day of the current month, whatever its length.
            add(date{today.year() / today.month() / last}, i, n);
            continue;
        }
        const std::string& w = words[i].folded;
        int wd = std::max(index_of(k_days_fr, w), index_of(k_days_en, w));
        if (wd >= 0) {
            // Days until the named weekday, with a week ahead when it names today's: "friday" on a
            // Wednesday gives (5 - 3 + 7) % 7 = 2, and "lundi" on a Monday gives today + 7.
            int ahead = (wd - static_cast<int>(today_wd.c_encoding()) + 7) % 7;
            add(add_days(today, ahead == 0 ? 7 : ahead), i, 1);
            continue;
        }
        // "dans 3 jours", "in 2 weeks", "d'ici 5 jours"
        if ((w == "dans" || w == "in" || w == "d'ici" || w == "within") && i + 2 < words.size()) {
            // Needs a number and then a unit, matched by prefix so that plural forms also match:
            // "dans 3 jours" gives today + 3 and "in 2 weeks" gives today + 14; any other unit
            // records nothing.
            if (auto n = small_number(words[i + 1].folded)) {
                const std::string& unit = words[i + 2].folded;
                int per = unit.starts_with("jour") || unit.starts_with("day")       ? 1
                          : unit.starts_with("semaine") || unit.starts_with("week") ? 7
                                                                                    : 0;
                if (per > 0) add(add_days(today, *n * per), i, 3);
            }
            continue;
        }
        // "12 mars [2025]" and "march 12"
        if (auto day_number = small_number(w); day_number && i + 1 < words.size()) {
            // A number followed by a month name. A third word from 1901 to 2999 is read as the
            // year and joins a three-word phrase ("12 mars 2025" gives 2025-03-12); otherwise the
            // two words take an inferred year.
            int m = std::max(index_of(k_months_fr, words[i + 1].folded),
                             index_of(k_months_en, words[i + 1].folded));
            if (m >= 0) {
                std::optional<int> year =
                    i + 2 < words.size() ? small_number(words[i + 2].folded) : std::nullopt;
                if (year && *year > 1900 && *year < 3000) {
                    add(date{std::chrono::year(*year), month(m + 1), day(*day_number)}, i, 3);
                } else {
                    add(with_inferred_year(*day_number, m + 1, today), i, 2);
                }
                continue;
            }
        }
        // English order such as "march 12": only English month names are tried here, and the next
        // word must be a number.
        int m = index_of(k_months_en, w);
        if (m >= 0 && i + 1 < words.size()) {
            if (auto day_number = small_number(words[i + 1].folded))
                add(with_inferred_year(*day_number, m + 1, today), i, 2);
        }
    }
    return found;
}

// Reads "YYYY-MM-DD" and day-first "DD/MM" or "DD/MM/YY[YY]". Group 1 consumes the character
// before the date, so positions are taken from group 2.
std::vector<dated_phrase> numeric_dates(std::string_view text, date today) {
    // The leading group and the lookahead stop a match from starting or ending inside a longer run
    // of digits. The slashed form also excludes slashes at either edge.
    static const std::regex iso(R"((^|[^\d])(\d{4})-(\d{2})-(\d{2})(?!\d))");
    static const std::regex slashed(R"((^|[^\d/])(\d{1,2})/(\d{1,2})(?:/(\d{2}|\d{4}))?(?![\d/]))");
    std::vector<dated_phrase> found;
    // The regexes run on a std::string copy. Match positions are byte offsets from its start, so
    // they also index `text`.
    std::string s(text);
    for (auto it = std::sregex_iterator(s.begin(), s.end(), iso); it != std::sregex_iterator();
         ++it) {
        const auto& m = *it;
        date d{year(std::stoi(m[2])), month(std::stoi(m[3])), day(std::stoi(m[4]))};
        // The ISO form always spans ten bytes, starting at the year's first digit.
        std::size_t begin = m.position(2);
        if (d.ok()) found.push_back({d, begin, begin + 10});
    }
    for (auto it = std::sregex_iterator(s.begin(), s.end(), slashed); it != std::sregex_iterator();
         ++it) {
        const auto& m = *it;
        // Without a year, "2/3" is more often a fraction than a date: ask for a two-digit month.
        if (!m[4].matched && m.length(3) < 2) continue;
        int dd = std::stoi(m[2]);
        int mm = std::stoi(m[3]);
        // The inferred year is computed first and replaced when the text gives a year.
        date d = with_inferred_year(dd, mm, today);
        if (m[4].matched) {
            int y = std::stoi(m[4]);
            // Two-digit years are read as 20YY: "12/03/25" gives 2025-03-12.
            d = date{year(y < 100 ? 2000 + y : y), month(mm), day(dd)};
        }
        std::size_t begin = m.position(2);
        // Subtracts the one-character prefix of group 1 from the match length, so the range covers
        // only the date.
        if (d.ok()) found.push_back({d, begin, begin + m.length() - m.length(1)});
    }
    return found;
}

}  // namespace

// Any value other than low or high, medium included, gives "medium".
std::string_view to_string(priority p) {
    switch (p) {
        case priority::low:
            return "low";
        case priority::high:
            return "high";
        default:
            return "medium";
    }
}

// Exact, case-sensitive match of the three names that to_string produces; anything else gives
// nullopt.
std::optional<priority> parse_priority(std::string_view text) {
    if (text == "low") return priority::low;
    if (text == "medium") return priority::medium;
    if (text == "high") return priority::high;
    return std::nullopt;
}

std::optional<date> parse_iso_date(std::string_view text) {
    // Only the first ten bytes are read, so "2025-04-03T10:00:00Z" yields its day. The size check
    // comes first, so indexes 4 and 7 are in range.
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int y = 0, m = 0, d = 0;
    auto num = [&](std::size_t at, std::size_t len, int& out) {
        auto r = std::from_chars(text.data() + at, text.data() + at + len, out);
        return r.ec == std::errc{} && r.ptr == text.data() + at + len;
    };
    if (!num(0, 4, y) || !num(5, 2, m) || !num(8, 2, d)) return std::nullopt;
    // Fields that are digits but out of range, such as "2025-02-30", fail ok() and give nullopt.
    date result{year(y), month(m), day(d)};
    return result.ok() ? std::optional(result) : std::nullopt;
}

// Both ends become sys_days, so the result is a signed day count: from 2025-02-27 to 2025-03-01 is
// 2.
int days_between(date from, date to) {
    return static_cast<int>((sys_days(to) - sys_days(from)).count());
}

// Folds the text once and shares the word list between the phrase scans and word_dates; numeric
// dates are read from the raw text.
urgency_signals read_urgency(std::string_view text, date today) {
    urgency_signals out;
    auto words = folded_words(text);
    // Marks the words a phrase has claimed, so no later phrase, in this list or the next one, can
    // reuse any of them.
    std::vector<bool> used(words.size(), false);
    // At each position, the first phrase in list order that matches and touches no used word is
    // recorded. Its words are marked, and no other phrase is tried at that position.
    auto scan = [&](const auto& phrases, std::vector<std::string>& into) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            for (std::string_view phrase : phrases) {
                std::size_t n = match_phrase(words, i, phrase);
                if (n == 0 ||
                    std::any_of(used.begin() + i, used.begin() + i + n, [](bool b) { return b; }))
                    continue;
                std::fill(used.begin() + i, used.begin() + i + n, true);
                // Stores a slice of the original text, so capitals and accents stay as written
                // ("ASAP").
                into.emplace_back(
                    text.substr(words[i].begin, words[i + n - 1].end - words[i].begin));
                break;
            }
        }
    };
    scan(k_relaxed, out.relaxed_terms);  // first, so "pas urgent" is not read as "urgent"
    scan(k_urgent, out.urgent_terms);
    // The literal "!!" is added once, however many runs of exclamation marks the text has.
    if (text.find("!!") != std::string_view::npos) out.urgent_terms.emplace_back("!!");

    auto dates = word_dates(words, today);
    auto numeric = numeric_dates(text, today);
    dates.insert(dates.end(), numeric.begin(), numeric.end());
    // The earliest date wins even when it is in the past. On a tie, min_element keeps the first,
    // and word dates come before numeric ones.
    auto earliest = std::min_element(dates.begin(), dates.end(), [](const auto& a, const auto& b) {
        return sys_days(a.when) < sys_days(b.when);
    });
    if (earliest != dates.end()) {
        out.due = earliest->when;
        out.due_phrase = std::string(text.substr(earliest->begin, earliest->end - earliest->begin));
    }
    return out;
}

// Checked in order: urgency words or a due date at most one day away (overdue included) give high;
// a date within seven days gives medium; relaxed words count only after that. Example: due in 5
// days with "si possible" gives medium, due in 12 days with it gives low, and due in 12 days alone
// gives nullopt.
std::optional<priority> priority_from_signals(const urgency_signals& signals, date today) {
    std::optional<int> days_left;
    if (signals.due) days_left = days_between(today, *signals.due);
    if (!signals.urgent_terms.empty() || (days_left && *days_left <= 1)) return priority::high;
    if (days_left && *days_left <= 7) return priority::medium;
    if (!signals.relaxed_terms.empty()) return priority::low;
    return std::nullopt;
}

}  // namespace orvanta::ai::local
