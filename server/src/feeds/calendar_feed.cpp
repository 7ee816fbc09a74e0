// The feed's lookup and reads. They run as service_role (the feed table is closed to clients
// and the reader has no session), so every statement names the owner itself.
#include "feeds/calendar_feed.hpp"

#include <sodium.h>
#include <spdlog/spdlog.h>

#include <fmt/chrono.h>
#include <algorithm>
#include <boost/json.hpp>
#include <chrono>

#include "db/request_tx.hpp"
#include "feeds/ical_writer.hpp"

namespace orvanta::feeds {
namespace json = boost::json;
namespace {

// Column order is owner id, stored hash as hex, then time zone. The id was already checked as a
// UUID by parse_feed_path.
constexpr const char* k_find_feed =
    "SELECT user_id::text, encode(secret_hash, 'hex'), time_zone FROM public.calendar_feeds "
    "WHERE id = $1::uuid";

// Times as the writer takes them: UTC stamps, and all-day dates in the feed's time zone.
constexpr const char* k_utc = "'YYYYMMDD\"T\"HH24MISS\"Z\"'";

// {0} is the UTC stamp format and {1} the item limit. A task without start_time or end_time falls
// back to due_date, and columns 6 and 7 hold its dates in zone $2. task_events reads these columns
// by index, so their order must stay in step with it.
const std::string k_tasks = fmt::format(R"(
SELECT id::text, title, description, coalesce(all_day, false),
       to_char(coalesce(start_time, due_date) AT TIME ZONE 'UTC', {0}),
       to_char(coalesce(end_time, due_date) AT TIME ZONE 'UTC', {0}),
       to_char(coalesce(start_time, due_date) AT TIME ZONE $2, 'YYYYMMDD'),
       to_char(coalesce(end_time, due_date) AT TIME ZONE $2, 'YYYYMMDD'),
       completed_at IS NOT NULL, priority, status, coalesce(array_to_json(tags), '[]')::text,
       recurrence_rule, coalesce(array_to_json(recurrence_exceptions), '[]')::text,
       to_char(created_at AT TIME ZONE 'UTC', {0}), to_char(updated_at AT TIME ZONE 'UTC', {0})
  FROM public.tasks_decrypted
 WHERE user_id = $1::uuid AND deleted_at IS NULL AND due_date IS NOT NULL
 ORDER BY updated_at DESC LIMIT {1})",
                                        k_utc, k_feed_item_limit);

// Time blocks have no all-day form, and only UTC stamps are selected. add_block_events reads these
// columns by index.
const std::string k_blocks = fmt::format(R"(
SELECT id::text, title, description, to_char(start_time AT TIME ZONE 'UTC', {0}),
       to_char(end_time AT TIME ZONE 'UTC', {0}), color, recurrence_rule,
       coalesce(array_to_json(recurrence_exceptions), '[]')::text,
       to_char(created_at AT TIME ZONE 'UTC', {0}), to_char(updated_at AT TIME ZONE 'UTC', {0})
  FROM public.timeblocks
 WHERE user_id = $1::uuid AND deleted_at IS NULL
 ORDER BY updated_at DESC LIMIT {1})",
                                         k_utc, k_feed_item_limit);

// Only digits and lower-case a to f pass, so upper-case hex is rejected. An empty view passes.
bool is_hex(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Requires the 8-4-4-4-12 shape with dashes exactly at offsets 8, 13, 18 and 23 and lower-case hex
// elsewhere.
bool is_uuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash != (s[i] == '-')) return false;
        if (!dash && !is_hex(s.substr(i, 1))) return false;
    }
    return true;
}

/// Whether SHA-256(secret) is the stored hash; the comparison takes the same time either way.
bool secret_matches(const std::string& secret, std::string_view stored_hex) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size());
    unsigned char stored[crypto_hash_sha256_BYTES];
    std::size_t len = 0;
    // A stored hash that is not valid hex, or that decodes to other than 32 bytes, never matches.
    if (sodium_hex2bin(stored, sizeof stored, stored_hex.data(), stored_hex.size(), nullptr, &len,
                       nullptr) != 0 ||
        len != sizeof stored)
        return false;
    return sodium_memcmp(digest, stored, sizeof stored) == 0;
}

// Text that fails to parse, or that is not an array, yields an empty list. Elements that are not
// strings are skipped.
std::vector<std::string> strings(std::string_view json_array) {
    std::vector<std::string> out;
    boost::system::error_code ec;
    auto v = json::parse(json_array, ec);
    if (ec || !v.is_array()) return out;
    for (const auto& item : v.as_array())
        if (item.is_string()) out.emplace_back(item.as_string());
    return out;
}

// Maps to iCalendar PRIORITY, where a smaller number ranks higher. An unknown value gives no
// PRIORITY line.
std::optional<int> task_priority(std::string_view p) {
    if (p == "urgent") return 1;
    if (p == "high") return 3;
    if (p == "medium") return 5;
    if (p == "low") return 7;
    return std::nullopt;
}

// A NULL column gives nullopt. Otherwise rule_value pulls the rule out of the stored text.
std::optional<std::string> rule_of(const db::PgResult& r, int row, int col) {
    auto text = r.opt(row, col);
    return text ? rule_value(*text) : std::nullopt;
}

std::vector<IcsEvent> task_events(const db::PgResult& r) {
    std::vector<IcsEvent> events;
    for (int i = 0; i < r.rows(); ++i) {
        IcsEvent e;
        e.uid = r.get(i, 0);
        e.summary = r.get(i, 1);
        e.description = r.opt(i, 2);
        e.all_day = r.get(i, 3) == "t";
        // All-day tasks take the local dates (columns 6 and 7), and the others take the UTC stamps
        // (columns 4 and 5).
        e.start = std::string(r.get(i, e.all_day ? 6 : 4));
        e.end = std::string(r.get(i, e.all_day ? 7 : 5));
        e.status = r.get(i, 8) == "t" ? "CONFIRMED" : "TENTATIVE";
        e.priority = task_priority(r.get(i, 9));
        e.categories = strings(r.get(i, 11));
        // The status column is appended after the tags, so tags ["work"] with status S give
        // categories work,S.
        e.categories.emplace_back(r.get(i, 10));
        e.rrule = rule_of(r, i, 12);
        e.exdates = strings(r.get(i, 13));
        e.created = r.opt(i, 14);
        e.last_modified = r.opt(i, 15);
        events.push_back(std::move(e));
    }
    return events;
}

void add_block_events(const db::PgResult& r, std::vector<IcsEvent>& events) {
    for (int i = 0; i < r.rows(); ++i) {
        IcsEvent e;
        e.uid = r.get(i, 0);
        e.summary = r.get(i, 1);
        e.description = r.opt(i, 2);
        e.start = r.get(i, 3);
        e.end = r.get(i, 4);
        e.status = "CONFIRMED";
        // A block's colour becomes its only category, and an empty or NULL colour gives none.
        if (auto color = r.opt(i, 5); color && !color->empty()) e.categories.push_back(*color);
        e.rrule = rule_of(r, i, 6);
        e.exdates = strings(r.get(i, 7));
        e.created = r.opt(i, 8);
        e.last_modified = r.opt(i, 9);
        events.push_back(std::move(e));
    }
}

http::Response not_found() { return http::Response::text(404, "Not found\n"); }

struct Feed {
    std::string body;
    bool found = false;
};

}  // namespace

// After the prefix, the path must be a 36-character id, a dot, 64 hex digits and ".ics": 36 + 1 +
// 64 + 4 = 105 characters.
std::optional<FeedAddress> parse_feed_path(std::string_view path) {
    if (path.rfind(k_feed_prefix, 0) != 0) return std::nullopt;
    std::string_view rest = path.substr(k_feed_prefix.size());
    constexpr std::string_view suffix = ".ics";
    if (rest.size() != 36 + 1 + 64 + suffix.size() || rest.substr(rest.size() - 4) != suffix ||
        rest[36] != '.')
        return std::nullopt;
    std::string_view id = rest.substr(0, 36), secret = rest.substr(37, 64);
    if (!is_uuid(id) || !is_hex(secret)) return std::nullopt;
    return FeedAddress{std::string(id), std::string(secret)};
}

http::Response handle_calendar_feed(const http::Request& req, db::Pool& pool,
                                    const std::string& encryption_key) {
    if (req.method != "GET") {
        auto r = http::Response::text(405, "Method not allowed\n");
        r.set_header("Allow", "GET");
        return r;
    }
    auto address = parse_feed_path(req.path);
    if (!address) return not_found();

    // One DTSTAMP, truncated to whole seconds and written in UTC, serves every event of the
    // answer.
    auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    std::string stamp = fmt::format("{:%Y%m%dT%H%M%SZ}", now);
    // The request transaction carries the service role's settings, which the statements need
    // because the feed table is closed to clients.
    db::Principal service{"service_role", R"({"role":"service_role"})", "", ""};
    db::TxWork<Feed> work =
        [&](db::Connection& c) -> Expected<std::pair<Feed, db::TxEnd>, db::PgError> {
        auto feed = c.exec(k_find_feed, {address->feed_id});
        if (!feed) return unexpected(feed.error());
        // An unknown id and a wrong secret both end with found false, which is answered by the
        // same 404.
        if (feed->rows() == 0 || !secret_matches(address->secret, feed->get(0, 1)))
            return std::pair{Feed{}, db::TxEnd::rollback};
        std::string owner(feed->get(0, 0)), zone(feed->get(0, 2));
        auto tasks = c.exec(k_tasks, {owner, zone});
        if (!tasks) return unexpected(tasks.error());
        auto blocks = c.exec(k_blocks, {owner});
        if (!blocks) return unexpected(blocks.error());
        auto events = task_events(*tasks);
        add_block_events(*blocks, events);
        // Even a successful read rolls back. Nothing needs keeping, and the rollback also undoes
        // the service role's settings on the pooled connection.
        return std::pair{Feed{write_calendar(events, stamp, zone), true}, db::TxEnd::rollback};
    };
    // Database errors are logged with their SQLSTATE, and the client gets only a generic 500.
    auto out = db::in_request_tx<Feed>(pool, service, encryption_key, work);
    if (!out) {
        spdlog::error("feeds: database error {}: {}", out.error().sqlstate, out.error().message);
        return http::Response::text(500, "Feed unavailable\n");
    }
    if (!out->found) return not_found();
    http::Response r;
    r.body = std::move(out->body);
    r.set_header("Content-Type", "text/calendar; charset=utf-8");
    r.set_header("Cache-Control", "private, no-store");
    return r;
}

}  // namespace orvanta::feeds
