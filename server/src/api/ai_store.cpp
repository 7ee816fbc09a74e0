// SQL of the AI endpoints; every statement names the user explicitly (service_role bypasses
// row-level security).
#include "api/ai_store.hpp"

#include <fmt/format.h>

namespace orvanta::api::sql {
namespace {

// The fallback setting defaults to true when unset; keys that come back null are read as empty
// strings below.
constexpr const char* k_load_ai_profile = R"(
SELECT p.ai_model_preference, coalesce(p.ai_fallback_enabled, true), p.ai_credits,
       private.provider_key(p.id, 'openai'), private.provider_key(p.id, 'anthropic'),
       private.provider_key(p.id, 'google')
  FROM public.profiles p WHERE p.id = $1::uuid)";

// Credits move by the signed amount: 1 spends and -1 refunds.
constexpr const char* k_spend_credits = "SELECT private.spend_ai_credits($1::uuid, $2::integer)";

// Each lookup also counts a hit: only unexpired rows match, and each match increments hit_count
// and returns the stored JSON as text.
constexpr const char* k_cache_get = R"(
UPDATE public.ai_cache SET hit_count = hit_count + 1
 WHERE user_id = $1::uuid AND prompt_hash = $2 AND expires_at > now()
RETURNING response::text)";

// Upserts on user and hash: an existing entry is replaced entirely, its hit count reset and its
// expiry moved to now plus $7 seconds.
constexpr const char* k_cache_put = R"(
INSERT INTO public.ai_cache (user_id, prompt_hash, endpoint, model, response, tokens_used, expires_at)
VALUES ($1::uuid, $2, $3, $4, $5::jsonb, $6::integer, now() + make_interval(secs => $7::integer))
ON CONFLICT (user_id, prompt_hash) DO UPDATE
   SET endpoint = EXCLUDED.endpoint, model = EXCLUDED.model, response = EXCLUDED.response,
       tokens_used = EXCLUDED.tokens_used, expires_at = EXCLUDED.expires_at,
       created_at = now(), hit_count = 0)";

// total_tokens is computed in SQL as input plus output.
constexpr const char* k_record_cost = R"(
INSERT INTO public.ai_cost_tracking
  (user_id, provider, model, endpoint, input_tokens, output_tokens, total_tokens, estimated_cost, cached)
VALUES ($1::uuid, $2, $3, $4, $5::integer, $6::integer, $5::integer + $6::integer, $7::numeric, $8::boolean))";

// Midnight UTC today, converted back to a timestamp, is where the count starts.
constexpr const char* k_requests_today = R"(
SELECT count(*) FROM public.ai_cost_tracking
 WHERE user_id = $1::uuid AND created_at >= date_trunc('day', now() AT TIME ZONE 'UTC') AT TIME ZONE 'UTC')";

// One pass gives the 30-day tokens, the 30-day cached rows and today's rows, using the same day
// boundary as k_requests_today.
constexpr const char* k_usage = R"(
SELECT coalesce(sum(total_tokens) FILTER (WHERE created_at > now() - interval '30 days'), 0),
       count(*) FILTER (WHERE cached AND created_at > now() - interval '30 days'),
       count(*) FILTER (WHERE created_at >= date_trunc('day', now() AT TIME ZONE 'UTC') AT TIME ZONE 'UTC')
  FROM public.ai_cost_tracking WHERE user_id = $1::uuid)";

}  // namespace

// With no profile row, a default-constructed AiProfile is returned; booleans arrive as "t" or "f"
// text.
Expected<AiProfile, db::PgError> load_ai_profile(db::Connection& c, const std::string& user) {
    auto r = c.exec(k_load_ai_profile, {user});
    if (!r) return unexpected(r.error());
    AiProfile p;
    if (r->rows() == 0) return p;
    p.preference = r->opt(0, 0).value_or("");
    p.fallback = r->get(0, 1) == "t";
    p.credits = std::stoi(std::string(r->get(0, 2)));
    p.openai_key = r->opt(0, 3).value_or("");
    p.anthropic_key = r->opt(0, 4).value_or("");
    p.google_key = r->opt(0, 5).value_or("");
    return p;
}

// Gives an empty optional when the function returns no row or null, which run_ai_endpoint reads as
// no credit spent.
Expected<std::optional<int>, db::PgError> spend_credits(db::Connection& c, const std::string& user,
                                                        int amount) {
    auto r = c.exec(k_spend_credits, {user, std::to_string(amount)});
    if (!r) return unexpected(r.error());
    if (r->rows() == 0 || r->is_null(0, 0)) return std::optional<int>();
    return std::optional<int>(std::stoi(std::string(r->get(0, 0))));
}

Expected<std::optional<std::string>, db::PgError> cache_get(db::Connection& c,
                                                            const std::string& user,
                                                            const std::string& hash) {
    // No row means a miss or an expired entry.
    auto r = c.exec(k_cache_get, {user, hash});
    if (!r) return unexpected(r.error());
    if (r->rows() == 0) return std::optional<std::string>();
    return std::optional<std::string>(std::string(r->get(0, 0)));
}

Expected<bool, db::PgError> cache_put(db::Connection& c, const std::string& user,
                                      const std::string& hash, const std::string& endpoint,
                                      const std::string& model, const std::string& response,
                                      int tokens) {
    // The expiry comes from k_answer_cache_seconds, passed as a parameter.
    auto r = c.exec(k_cache_put, {user, hash, endpoint, model, response, std::to_string(tokens),
                                  std::to_string(k_answer_cache_seconds)});
    if (!r) return unexpected(r.error());
    return true;
}

Expected<bool, db::PgError> record_cost(db::Connection& c, const std::string& user,
                                        const CostRow& row) {
    // The cost is sent with six decimals, so 0.0001234 becomes "0.000123".
    auto r =
        c.exec(k_record_cost, {user, row.provider, row.model, row.endpoint,
                               std::to_string(row.input_tokens), std::to_string(row.output_tokens),
                               fmt::format("{:.6f}", row.cost_eur), row.cached ? "true" : "false"});
    if (!r) return unexpected(r.error());
    return true;
}

Expected<int, db::PgError> requests_today(db::Connection& c, const std::string& user) {
    auto r = c.exec(k_requests_today, {user});
    if (!r) return unexpected(r.error());
    // count(*) always returns one row, so row 0 is read without a check.
    return std::stoi(std::string(r->get(0, 0)));
}

Expected<Usage, db::PgError> usage(db::Connection& c, const std::string& user) {
    auto r = c.exec(k_usage, {user});
    if (!r) return unexpected(r.error());
    // Tokens and cache hits are parsed as long long, today's count as int.
    return Usage{std::stoll(std::string(r->get(0, 0))), std::stoll(std::string(r->get(0, 1))),
                 std::stoi(std::string(r->get(0, 2)))};
}

}  // namespace orvanta::api::sql
