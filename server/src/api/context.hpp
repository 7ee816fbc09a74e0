// What every /api/ endpoint works with: the database pool and encryption key, the deployment's
// provider settings, the spell checker of the local engine and the in-memory vector cache; the
// caller as a database principal; and the one helper that runs database work in a transaction.
#pragma once

#include <spdlog/spdlog.h>

#include <functional>
#include <string>

#include "ai/providers/settings.hpp"
#include "api/errors.hpp"
#include "db/request_tx.hpp"

namespace orvanta::ai::local {
class spell_checker;
}

namespace orvanta::api {

class VectorCache;

/// Requests allowed per user and day to the AI endpoints (cached answers included); reported
/// by /api/ai/stats as dailyLimit.
inline constexpr int k_daily_ai_request_limit = 100;

struct ApiContext {
    db::Pool& pool;
    std::string encryption_key;
    ai::providers::DeploymentSettings deployment;
    const ai::local::spell_checker* speller = nullptr;  // null when dictionaries are missing
    VectorCache& vectors;
    int daily_ai_request_limit = k_daily_ai_request_limit;
};

/// The signed-in user. Endpoint SQL runs as service_role (the tables it writes are closed to
/// clients) with the user's claims, and every statement filters by `user_id` itself.
struct Caller {
    std::string user_id;
    db::Principal principal;
};

/// Runs `work` in one transaction as the caller; a database failure becomes a 500 whose
/// details go to the log only.
template <typename T>
Expected<T, ApiError> in_tx(ApiContext& ctx, const Caller& caller,
                            const std::function<Expected<T, db::PgError>(db::Connection&)>& work) {
    db::TxWork<T> wrapped =
        [&](db::Connection& c) -> Expected<std::pair<T, db::TxEnd>, db::PgError> {
        auto out = work(c);
        if (!out) return unexpected(out.error());
        return std::pair<T, db::TxEnd>{std::move(*out), db::TxEnd::commit};
    };
    auto r = db::in_request_tx<T>(ctx.pool, caller.principal, ctx.encryption_key, wrapped);
    if (!r) {
        spdlog::error("api: database error {}: {}", r.error().sqlstate, r.error().message);
        return unexpected(server_error("Erreur de base de données"));
    }
    return std::move(*r);
}

}  // namespace orvanta::api
