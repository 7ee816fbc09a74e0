// Reading method, path, headers (Prefer, Accept, Range, profiles) and body of a REST request.
#include "rest/request/api_request.hpp"

#include <charconv>

#include "rest/request/query_parser.hpp"

namespace orvanta::rest {
namespace json = boost::json;

namespace {

// Splits on commas and trims spaces only, then compares each item exactly. Unknown items are
// ignored. Every count= variant sets the same count_exact flag, and for resolution the last item
// wins.
Preferences parse_prefer(const std::string& header) {
    Preferences p;
    bool strict = false;
    std::optional<long> max_affected;
    std::size_t pos = 0;
    while (pos < header.size()) {
        auto comma = header.find(',', pos);
        std::string item =
            header.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        auto b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
        item = b == std::string::npos ? "" : item.substr(b, e - b + 1);
        if (item == "return=representation")
            p.return_representation = true;
        else if (item == "return=headers-only")
            p.return_headers_only = true;
        else if (item == "count=exact" || item == "count=planned" || item == "count=estimated")
            p.count_exact = true;
        else if (item == "resolution=merge-duplicates")
            p.resolution = Preferences::Resolution::merge;
        else if (item == "resolution=ignore-duplicates")
            p.resolution = Preferences::Resolution::ignore;
        else if (item == "missing=default")
            p.missing_default = true;
        else if (item == "tx=rollback")
            p.tx_rollback = true;
        else if (item == "handling=strict")
            strict = true;
        else if (item.rfind("max-affected=", 0) == 0) {
            // Only a value made entirely of decimal digits is kept; 13 is the length of
            // "max-affected=". Example: "max-affected=10" gives 10, while "max-affected=1x" or
            // "-1" is ignored.
            long n = 0;
            auto digits = std::string_view(item).substr(13);
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (ec == std::errc() && end == digits.data() + digits.size() && n >= 0)
                max_affected = n;
        }
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    // handling=strict may come before or after max-affected; without it the limit is dropped.
    if (strict) p.max_affected = max_affected;
    return p;
}

/// "Range: 0-9" (items) narrows limit/offset like the query parameters do.
Expected<bool, ApiError> apply_range(const std::string& header, Query& q) {
    // An empty header leaves paging unchanged. The "items=" prefix is optional, and a missing
    // dash, a non-numeric bound or a negative start gives 416 PGRST103.
    if (header.empty()) return true;
    std::string_view h = header;
    if (h.rfind("items=", 0) == 0) h.remove_prefix(6);
    auto dash = h.find('-');
    if (dash == std::string_view::npos)
        return unexpected(ApiError{416, "PGRST103", "Requested range not satisfiable", header, {}});
    // hi = -1 marks an open end such as "5-", which sets the offset but no limit.
    long lo = 0, hi = -1;
    auto lo_t = h.substr(0, dash), hi_t = h.substr(dash + 1);
    auto r1 = std::from_chars(lo_t.data(), lo_t.data() + lo_t.size(), lo);
    if (r1.ec != std::errc() || r1.ptr != lo_t.data() + lo_t.size() || lo < 0)
        return unexpected(ApiError{416, "PGRST103", "Requested range not satisfiable", header, {}});
    // An empty upper bound keeps the open end. A present one must be numeric and not below the
    // start, or the range is rejected with 416.
    if (!hi_t.empty()) {
        auto r2 = std::from_chars(hi_t.data(), hi_t.data() + hi_t.size(), hi);
        if (r2.ec != std::errc() || r2.ptr != hi_t.data() + hi_t.size() || hi < lo)
            return unexpected(
                ApiError{416, "PGRST103", "Requested range not satisfiable", header, {}});
    }
    // The range is taken relative to any offset and limit already set by the query. Example:
    // offset=10&limit=5 with Range 0-9 gives offset 10 and limit min(5, 10) = 5; Range 5- gives
    // offset 15 and keeps limit 5.
    long offset = q.offset.value_or(0) + lo;
    q.offset = offset;
    if (hi >= 0) {
        long n = hi - lo + 1;
        q.limit = q.limit ? std::min(*q.limit, n) : n;
    }
    return true;
}

}  // namespace

// Keyed on the HTTP method only, so a GET rpc call reads Accept-Profile and a POST rpc call reads
// Content-Profile.
std::string requested_profile(const http::Request& req) {
    bool read = req.method == "GET" || req.method == "HEAD";
    return req.header(read ? "accept-profile" : "content-profile");
}

Expected<ApiRequest, ApiError> parse_api_request(const http::Request& req, std::string_view path) {
    ApiRequest out;
    std::string_view name = path;
    bool rpc = false;
    // The "rpc/" prefix is matched before decoding. So "rpc%2Ff" is not a call: it decodes to a
    // name containing '/', which is rejected.
    if (name.rfind("rpc/", 0) == 0) {
        rpc = true;
        name.remove_prefix(4);
    }
    auto decoded = http::percent_decode(name, false);
    // The decoded name must be a single non-empty segment; nested paths are rejected with 404
    // PGRST125.
    if (!decoded || decoded->empty() || decoded->find('/') != std::string::npos)
        return unexpected(
            ApiError{404, "PGRST125", "Invalid path specified in request URL", {}, {}});
    out.target = *decoded;

    const std::string& m = req.method;
    // Calls accept only GET, POST and HEAD; relations map each method to one action.
    if (rpc) {
        if (m != "GET" && m != "POST" && m != "HEAD")
            return unexpected(ApiError{405, "PGRST117", "Unsupported HTTP method: " + m, {}, {}});
        out.action = Action::rpc;
    } else if (m == "GET" || m == "HEAD")
        out.action = Action::read;
    else if (m == "POST")
        out.action = Action::insert;
    else if (m == "PATCH")
        out.action = Action::update;
    else if (m == "DELETE")
        out.action = Action::remove;
    else
        return unexpected(ApiError{405, "PGRST117", "Unsupported HTTP method: " + m, {}, {}});
    // HEAD shares the action of GET; this flag is the only difference recorded here.
    out.head = m == "HEAD";

    auto pairs = http::parse_query(req.query);
    if (!pairs) return unexpected(parse_error("Malformed query string"));
    // Only GET and HEAD calls let bare query keys become rpc_args. Everywhere else such keys are
    // filters.
    auto q = parse_query(*pairs, rpc && (m == "GET" || m == "HEAD"));
    if (!q) return unexpected(q.error());
    out.query = std::move(*q);
    // The Range header is applied only to reads of a relation, never to calls or writes.
    if (out.action == Action::read) {
        if (auto r = apply_range(req.header("range"), out.query); !r) return unexpected(r.error());
    }

    out.prefer = parse_prefer(req.header("prefer"));
    auto accepted = accepted_media_type(req.header("accept"));
    if (!accepted) return unexpected(accepted.error());
    out.media = accepted->type;
    // The object media type selects a singular answer; every other type leaves `singular` false.
    out.singular = out.media == MediaType::object;
    out.strip_nulls = accepted->strip_nulls;

    // Bodies are parsed only for POST, PATCH and POST calls; bodies sent with GET, HEAD or DELETE
    // are ignored.
    bool wants_body = out.action == Action::insert || out.action == Action::update ||
                      (out.action == Action::rpc && m == "POST");
    if (wants_body) {
        // An empty POST call body becomes {}, so functions whose arguments all have defaults can
        // be called. An empty insert or update body fails to parse and gives "Empty or invalid
        // json".
        if (req.body.empty() && out.action == Action::rpc) {
            out.body = json::object();
        } else {
            boost::system::error_code ec;
            json::value v = json::parse(req.body, ec);
            if (ec) return unexpected(body_error("Empty or invalid json"));
            out.body = std::move(v);
        }
    }
    return out;
}

}  // namespace orvanta::rest
