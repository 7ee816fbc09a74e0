// The database side of the AI endpoints, as named SQL statements: the caller's model choice,
// balance and own keys; credits; the answer cache; cost rows; usage figures.
#pragma once

#include <optional>
#include <string>

#include "db/connection.hpp"

namespace orvanta::api::sql {

/// Answers are kept this long in ai_cache.
inline constexpr int k_answer_cache_seconds = 24 * 3600;

struct AiProfile {
    std::string preference;
    bool fallback = true;
    int credits = 0;
    std::string openai_key, anthropic_key, google_key;  // the user's own, decrypted
};

Expected<AiProfile, db::PgError> load_ai_profile(db::Connection& c, const std::string& user);
/// The new balance, or nullopt when it was too low (nothing spent). A negative amount refunds.
Expected<std::optional<int>, db::PgError> spend_credits(db::Connection& c, const std::string& user,
                                                        int amount);
/// A live cached answer (its hit counter raised), or nullopt.
Expected<std::optional<std::string>, db::PgError> cache_get(db::Connection& c,
                                                            const std::string& user,
                                                            const std::string& hash);
Expected<bool, db::PgError> cache_put(db::Connection& c, const std::string& user,
                                      const std::string& hash, const std::string& endpoint,
                                      const std::string& model, const std::string& response,
                                      int tokens);

struct CostRow {
    std::string provider, model, endpoint;
    int input_tokens = 0, output_tokens = 0;
    double cost_eur = 0;
    bool cached = false;
};
Expected<bool, db::PgError> record_cost(db::Connection& c, const std::string& user,
                                        const CostRow& row);
/// AI requests of the user since midnight UTC.
Expected<int, db::PgError> requests_today(db::Connection& c, const std::string& user);

struct Usage {
    long long tokens_30d = 0;
    long long cache_hits_30d = 0;
    int requests_today = 0;
};
Expected<Usage, db::PgError> usage(db::Connection& c, const std::string& user);

}  // namespace orvanta::api::sql
