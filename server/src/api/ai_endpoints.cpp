// Orchestration of one AI request: route, cache, credits, engine call, cost. Provider calls run
// outside any transaction so a slow provider never holds a database connection.
#include "api/ai_endpoints.hpp"

#include <chrono>

#include "ai/providers/clients.hpp"
#include "api/ai_store.hpp"
#include "api/prompts.hpp"
#include "auth/password.hpp"
#include "json_api.hpp"

namespace orvanta::api {
namespace json = boost::json;
namespace providers = ai::providers;
namespace local = ai::local;

namespace {

// An answer's JSON fields and its token usage; the built-in engine leaves usage at zero.
struct EngineAnswer {
    json::object fields;
    providers::TokenUsage usage;
};

// A failed attempt, and whether to stop trying the remaining routes.
struct Failure {
    ApiError error;
    bool final = false;  // the request itself is wrong: no other engine will do better
};

// The current UTC calendar date: the system clock floored to whole days.
local::date today_utc() {
    return local::date(std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()));
}

// Any endpoint name not matched below goes to generate_template_json. Both kinds of failure are
// marked final and end the route loop in run_ai_endpoint.
Expected<EngineAnswer, Failure> ask_local(ApiContext& ctx, std::string_view endpoint,
                                          const json::object& body) {
    json::value v = body;
    auto run = [&]() -> local::engine_result<json::object> {
        if (endpoint == "generate-subtasks") return local::generate_subtasks_json(v);
        if (endpoint == "suggest-prompts") return local::suggest_prompts_json(v);
        if (endpoint == "prioritize-tasks") return local::prioritize_tasks_json(v, today_utc());
        if (endpoint == "note-command")
            return local::note_command_json(v, ctx.speller, today_utc());
        if (endpoint == "voice-analysis") return local::voice_analysis_json(v, today_utc());
        return local::generate_template_json(v);
    };
    auto r = run();
    if (!r) {
        const auto& e = r.error();
        // An invalid request becomes 400; any other engine error becomes 501.
        if (e.what == local::engine_error::kind::invalid_request)
            return unexpected(Failure{bad_request(e.message), true});
        // The built-in engine cannot do this command (it needs a language model).
        return unexpected(
            Failure{{501, e.message, "Not available without an AI provider key", {}}, true});
    }
    json::object fields = std::move(r).value();
    // These bookkeeping fields are set by run_ai_endpoint after the answer, so values from the
    // built-in engine never reach the client.
    for (const char* k : {"fromCache", "tokensUsed", "estimatedCost", "provider"}) fields.erase(k);
    return EngineAnswer{std::move(fields), {}};
}

// Any provider name other than anthropic or google gets the OpenAI base URL.
std::string base_url(const providers::DeploymentSettings& d, std::string_view provider) {
    if (provider == "anthropic") return d.anthropic_base_url;
    if (provider == "google") return d.gemini_base_url;
    return d.openai_base_url;
}

// Maps a bad key to 401, rate limiting to 429 with the provider's retry delay (30 seconds when it
// gives none), and everything else to 502 with the provider's message. None of these is marked
// final.
ApiError provider_failure(const providers::ProviderError& e, std::string_view provider) {
    using kind = providers::ProviderError::kind;
    switch (e.what) {
        case kind::unauthorized:
            return {
                401, "Clé API invalide pour " + std::string(provider) + ".", "Invalid API key", {}};
        case kind::rate_limited:
            return {429, "Le fournisseur IA limite les requêtes ; réessayez plus tard.",
                    "Rate limit exceeded", e.retry_after_seconds.value_or(30)};
        default:
            return {502,
                    "Le fournisseur IA n'a pas pu répondre : " + e.message,
                    "AI provider failed",
                    {}};
    }
}

// A prompt that cannot be built is final, since every route would get the same prompt; provider
// and parse failures let the next route try.
Expected<EngineAnswer, Failure> ask_provider(ApiContext& ctx, const Route& route,
                                             std::string_view endpoint, const json::object& body) {
    auto prompt = build_prompt(endpoint, body);
    if (!prompt) return unexpected(Failure{bad_request(prompt.error()), true});
    std::string provider = route.provider();
    providers::Endpoint at{base_url(ctx.deployment, provider), route.key};
    providers::ChatRequest req;
    req.model = std::string(route.model->provider_model);
    // The deployment's model override applies only to OpenAI routes.
    if (provider == "openai" && !ctx.deployment.openai_model_override.empty())
        req.model = ctx.deployment.openai_model_override;
    req.system = prompt->system;
    req.user = prompt->user;
    req.json_answer = prompt->json_answer;
    // The client is chosen by provider name, with OpenAI for any other name, as in base_url.
    auto answer = provider == "anthropic" ? providers::anthropic::chat(at, req)
                  : provider == "google"  ? providers::gemini::chat(at, req)
                                          : providers::openai::chat(at, req);
    if (!answer) return unexpected(Failure{provider_failure(answer.error(), provider)});
    auto fields = read_answer(endpoint, body, answer->text);
    // An unparsable reply is a 502 like a provider failure, and is not final.
    if (!fields)
        return unexpected(Failure{{502,
                                   "Le fournisseur IA a donné une " + fields.error() + ".",
                                   "AI provider failed",
                                   {}}});
    return EngineAnswer{std::move(*fields), answer->usage};
}

}  // namespace

// Each entry pairs the user's key with the deployment's; only OpenAI can be marked keyless by the
// deployment.
KeyRing key_ring(const providers::DeploymentSettings& d, const std::string& user_openai,
                 const std::string& user_anthropic, const std::string& user_google) {
    KeyRing k;
    k.openai = {user_openai, d.openai_key, d.openai_keyless};
    k.anthropic = {user_anthropic, d.anthropic_key, false};
    k.google = {user_google, d.google_key, false};
    return k;
}

// The fields are joined by newlines and hashed, so the same body sent to another model gets
// another key. json::serialize keeps insertion order, so the same fields in another order hash
// differently.
std::string answer_cache_key(std::string_view endpoint, std::string_view model,
                             const json::object& body) {
    std::string material =
        std::string(endpoint) + "\n" + std::string(model) + "\n" + json::serialize(body);
    return auth::sha256_hex(material);
}

// Works in two phases: one short transaction decides limit, routes and cache; then each route is
// tried, with the credit spend, refund and answer storage each in its own transaction around the
// call.
Expected<json::object, ApiError> run_ai_endpoint(ApiContext& ctx, const Caller& caller,
                                                 std::string_view endpoint,
                                                 const json::object& body) {
    const std::string& user = caller.user_id;
    // Step 1: routes, daily allowance and the cache, in one short transaction.
    struct Plan {
        std::vector<Route> routes;
        std::optional<std::string> cached;
        bool over_daily = false;
    };
    auto plan = in_tx<Plan>(ctx, caller, [&](db::Connection& c) -> Expected<Plan, db::PgError> {
        Plan p;
        auto today = sql::requests_today(c, user);
        if (!today) return unexpected(today.error());
        // Cost rows count as requests, cache hits included: with a limit of 50, the 50th row today
        // blocks the 51st request.
        if (*today >= ctx.daily_ai_request_limit) {
            p.over_daily = true;
            return p;
        }
        auto profile = sql::load_ai_profile(c, user);
        if (!profile) return unexpected(profile.error());
        p.routes = plan_routes({profile->preference, profile->fallback, profile->credits,
                                key_ring(ctx.deployment, profile->openai_key,
                                         profile->anthropic_key, profile->google_key)});
        // No route is answered with 402 after the transaction.
        if (p.routes.empty()) return p;
        const Route& first = p.routes.front();
        // Only the first route's model is looked up, so an answer stored under a fallback model is
        // reused only when that model comes first.
        auto hit = sql::cache_get(c, user, answer_cache_key(endpoint, first.model_id(), body));
        if (!hit) return unexpected(hit.error());
        p.cached = std::move(*hit);
        // A hit records a zero-token, zero-cost row marked cached, which counts toward the daily
        // limit and toward the cache hits in ai_stats.
        if (p.cached) {
            auto r = sql::record_cost(
                c, user,
                {first.provider(), first.model_id(), std::string(endpoint), 0, 0, 0, true});
            if (!r) return unexpected(r.error());
        }
        return p;
    });
    if (!plan) return unexpected(plan.error());
    if (plan->over_daily)
        return unexpected(ApiError{429,
                                   "Limite quotidienne de " +
                                       std::to_string(ctx.daily_ai_request_limit) +
                                       " requêtes IA atteinte.",
                                   "Daily AI request limit reached", 3600});
    if (plan->routes.empty())
        return unexpected(ApiError{402,
                                   "Crédits IA épuisés. Ajoutez votre clé API pour continuer, ou "
                                   "activez le basculement automatique.",
                                   "No AI credits left",
                                   {}});
    // A stored answer that does not parse as an object is ignored and the routes are tried, though
    // its cached cost row is already written.
    if (plan->cached) {
        boost::system::error_code ec;
        json::value cached = json::parse(*plan->cached, ec);
        if (!ec && cached.is_object()) {
            json::object out = std::move(cached.as_object());
            // provider and model stay as stored, since the cached text is the full answer
            // serialized further down.
            out["fromCache"] = true;
            out["tokensUsed"] = 0;
            out["estimatedCost"] = 0;
            return out;
        }
    }

    // Step 2: try the routes in order.
    std::optional<ApiError> last_error;
    for (const Route& route : plan->routes) {
        // The credit is taken in its own transaction before the call; an empty result means none
        // was left, so this route is skipped.
        if (route.payer == Payer::deployment) {
            auto spent = in_tx<std::optional<int>>(
                ctx, caller, [&](db::Connection& c) { return sql::spend_credits(c, user, 1); });
            if (!spent) return unexpected(spent.error());
            if (!*spent) continue;  // the balance ran out since the plan was made
        }
        // Routes without a model go to the built-in engine.
        auto answer =
            route.model ? ask_provider(ctx, route, endpoint, body) : ask_local(ctx, endpoint, body);
        if (!answer) {
            // The refund runs in its own transaction; if it fails, that is only logged and the
            // loop goes on.
            if (route.payer == Payer::deployment) {
                // Nothing was delivered: give the credit back.
                auto refund = in_tx<std::optional<int>>(ctx, caller, [&](db::Connection& c) {
                    return sql::spend_credits(c, user, -1);
                });
                if (!refund) spdlog::error("api: credit refund failed for a failed request");
            }
            spdlog::warn("api: {} via {} failed: {}", endpoint, route.model_id(),
                         answer.error().error.error);
            // A final failure is returned at once. Any other is kept and the next route is tried,
            // so the last such error is what the client gets when every route fails.
            if (answer.error().final) return unexpected(answer.error().error);
            last_error = answer.error().error;
            continue;
        }
        // Cost is estimated from total tokens for provider models; built-in answers cost 0.
        int tokens = answer->usage.total();
        double cost = route.model ? estimated_cost_eur(*route.model, tokens) : 0.0;
        json::object out = std::move(answer->fields);
        out["tokensUsed"] = tokens;
        out["estimatedCost"] = cost;
        out["provider"] = route.provider();
        out["model"] = route.model_id();
        out["fromCache"] = false;
        // Cache entry and cost row are written together. If that fails, it is only logged and the
        // answer is still returned. The stored copy carries "fromCache": false, which the cache
        // path overwrites.
        auto stored =
            in_tx<bool>(ctx, caller, [&](db::Connection& c) -> Expected<bool, db::PgError> {
                auto put = sql::cache_put(
                    c, user, answer_cache_key(endpoint, route.model_id(), body),
                    std::string(endpoint), route.model_id(), json::serialize(out), tokens);
                if (!put) return unexpected(put.error());
                return sql::record_cost(
                    c, user,
                    {route.provider(), route.model_id(), std::string(endpoint),
                     answer->usage.input_tokens, answer->usage.output_tokens, cost, false});
            });
        if (!stored) spdlog::error("api: could not store the answer and its cost");
        return out;
    }
    // This is reached with no error only when every route was deployment-paid and skipped for lack
    // of credits.
    if (last_error) return unexpected(*last_error);
    return unexpected(ApiError{402,
                               "Crédits IA épuisés. Ajoutez votre clé API pour continuer.",
                               "No AI credits left",
                               {}});
}

// Today's requests as a share of the daily limit, capped at 100, and 0 when the limit is 0 or
// less: 12 of 50 gives 24.
Expected<json::object, ApiError> ai_stats(ApiContext& ctx, const Caller& caller) {
    auto u = in_tx<sql::Usage>(ctx, caller,
                               [&](db::Connection& c) { return sql::usage(c, caller.user_id); });
    if (!u) return unexpected(u.error());
    int limit = ctx.daily_ai_request_limit;
    double percentage = limit > 0 ? std::min(100.0, 100.0 * u->requests_today / limit) : 0;
    return json::object{
        {"tokensUsed", u->tokens_30d},
        {"cacheHits", u->cache_hits_30d},
        {"rateLimitStats", json::object{{"dailyUsed", u->requests_today},
                                        {"dailyLimit", limit},
                                        {"dailyPercentage", std::round(percentage)}}}};
}

}  // namespace orvanta::api
