// The read-only iCalendar subscription feed: GET /feeds/calendar/<feed id>.<secret>.ics answers
// the owner's dated tasks and time blocks, with no session; the secret alone opens it. Secrets
// are stored as SHA-256 hashes and compared in constant time; a revoked or unknown address and a
// wrong secret all answer the same 404.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "db/pool.hpp"
#include "http/message.hpp"

namespace orvanta::feeds {

inline constexpr std::string_view k_feed_prefix = "/feeds/calendar/";

/// Items of each kind a feed carries at most (the most recently changed first), so one
/// subscription cannot make the service build an unbounded answer.
inline constexpr int k_feed_item_limit = 5000;

struct FeedAddress {
    std::string feed_id;  // a UUID
    std::string secret;   // 64 lower-case hex digits
};

/// The feed id and secret of a request path, or nullopt when it is not a feed address.
std::optional<FeedAddress> parse_feed_path(std::string_view path);

http::Response handle_calendar_feed(const http::Request& req, db::Pool& pool,
                                    const std::string& encryption_key);

}  // namespace orvanta::feeds
