// Authentication, limits and dispatch of /api/ requests.
#include "api/service.hpp"

#include <chrono>

#include "api/ai_endpoints.hpp"
#include "api/embeddings.hpp"
#include "api/semantic_search.hpp"
#include "api/transcribe.hpp"
#include "auth/caller.hpp"
#include "spelling.hpp"

namespace orvanta::api {
namespace json = boost::json;

namespace {

// Verifies the Authorization header against the JWT secret at the current Unix time in seconds. A
// failure becomes an unauthenticated error whose message depends on the reason: an expired token
// asks the user to sign in again, a token that is not a user's says authentication is required,
// and any other failure says the token is invalid.
Expected<Caller, ApiError> authenticate(const http::Request& req, const std::string& secret) {
    std::string header = req.header("authorization");
    auto now = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    auto who = auth::verify_user(header, secret, now);
    if (!who)
        return unexpected(unauthenticated(who.error().expired ? "Session expirée, reconnectez-vous."
                                          : who.error().not_a_user ? "Authentification requise."
                                                                   : "Jeton d'accès invalide."));
    Caller c;
    c.user_id = who->user_id;
    // The caller's principal gets the "service_role" role, the token's claims JSON and the user
    // id. The fourth field is left empty.
    c.principal = {"service_role", who->claims_json, c.user_id, ""};
    return c;
}

// Bodies over k_json_body_limit (1 MiB) get a 413. A blank body gives an empty object only when
// `optional` is true. Every call in this file passes false, so a blank body is refused with a 400
// here.
Expected<json::object, ApiError> json_body(const http::Request& req, bool optional) {
    if (req.body.size() > k_json_body_limit)
        return unexpected(ApiError{413, "Requête trop volumineuse.", "Request body too large", {}});
    // npos also covers a zero-length body, so an empty body and one made only of spaces, tabs and
    // line breaks are treated the same.
    if (req.body.find_first_not_of(" \t\r\n") == std::string::npos) {
        if (optional) return json::object{};
        return unexpected(bad_request("Corps JSON requis."));
    }
    boost::system::error_code ec;
    json::value v = json::parse(req.body, ec);
    // A body that parses to valid JSON but is not an object, such as an array or a number, is
    // refused with the same 400 as unparsable text.
    if (ec || !v.is_object())
        return unexpected(bad_request("Le corps de la requête doit être un objet JSON."));
    return std::move(v.as_object());
}

// Each name listed here is an /api/ai/ endpoint that accepts only POST with a JSON body, and
// run_ai_endpoint handles all of them.
const char* const k_ai_post_endpoints[] = {"generate-subtasks", "suggest-prompts",
                                           "prioritize-tasks",  "note-command",
                                           "voice-analysis",    "generate-template"};

}  // namespace

// m_vectors and m_speller are declared before m_ctx, so both already exist when m_ctx takes a
// reference to one and the pointer of the other.
ApiService::ApiService(db::Pool& pool, const config::Secrets& secrets,
                       ai::providers::DeploymentSettings deployment, double bucket_capacity,
                       double refill_per_second)
    : m_secrets(secrets),
      m_limiter(bucket_capacity, refill_per_second),
      m_speller([] {
          // If the spell checker cannot be built, a warning is logged and the pointer is null, so
          // the service still starts without spelling correction.
          try {
              return std::make_unique<ai::local::spell_checker>();
          } catch (const std::exception& e) {
              spdlog::warn("api: spelling correction unavailable: {}", e.what());
              return std::unique_ptr<ai::local::spell_checker>();
          }
      }()),
      m_ctx{pool, secrets.encryption_key, std::move(deployment), m_speller.get(), m_vectors} {}

ApiService::~ApiService() = default;

// The order of checks matters: paths outside /api/ get a 404 before authentication, and the rate
// limit is charged per authenticated user, so requests with a bad token never use up anyone's
// bucket.
http::Response ApiService::handle(const http::Request& req) {
    std::string_view path = req.path;
    if (path.rfind("/api/", 0) != 0)
        return error_response({404, "Point d'accès inconnu.", "Not found", {}});
    // Drops the five characters "/api/", so "/api/ai/stats" becomes "ai/stats".
    std::string_view sub = path.substr(5);
    auto caller = authenticate(req, m_secrets.jwt_secret);
    if (!caller) return error_response(caller.error());
    // take returns a wait only when the user's bucket is empty, and that wait is passed to
    // rate_limited.
    if (auto wait = m_limiter.take(caller->user_id, RateLimiter::clock::now()))
        return error_response(rate_limited(*wait));

    auto reply = [](Expected<json::object, ApiError> r) {
        return r ? json_response(200, *r) : error_response(r.error());
    };
    auto method_not_allowed = [] {
        return error_response({405, "Méthode non autorisée.", "Method not allowed", {}});
    };
    const bool post = req.method == "POST", get = req.method == "GET";

    if (sub.rfind("ai/", 0) == 0) {
        std::string_view name = sub.substr(3);
        if (name == "stats") return get ? reply(ai_stats(m_ctx, *caller)) : method_not_allowed();
        if (name == "transcribe")
            return post ? reply(transcribe(m_ctx, *caller, req)) : method_not_allowed();
        // A name under ai/ that matches no entry leaves the loop and falls through to the 404 at
        // the end.
        for (const char* endpoint : k_ai_post_endpoints) {
            if (name != endpoint) continue;
            if (!post) return method_not_allowed();
            auto body = json_body(req, false);
            if (!body) return error_response(body.error());
            return reply(run_ai_endpoint(m_ctx, *caller, name, *body));
        }
    } else if (sub == "embeddings/generate") {
        // This single path serves two methods: GET lists pending work, and POST generates
        // embeddings from a JSON body.
        if (get) return reply(embeddings_pending(m_ctx, *caller));
        if (!post) return method_not_allowed();
        auto body = json_body(req, false);
        if (!body) return error_response(body.error());
        return reply(embeddings_generate(m_ctx, *caller, *body));
    } else if (sub == "embeddings/process") {
        return post ? reply(embeddings_process(m_ctx, *caller)) : method_not_allowed();
    } else if (sub == "embeddings/queue-all") {
        return post ? reply(embeddings_queue_all(m_ctx, *caller)) : method_not_allowed();
    } else if (sub == "embeddings/stats") {
        return get ? reply(embeddings_stats(m_ctx, *caller)) : method_not_allowed();
    } else if (sub == "search/semantic") {
        if (!post) return method_not_allowed();
        auto body = json_body(req, false);
        if (!body) return error_response(body.error());
        return reply(semantic_search(m_ctx, *caller, *body));
    }
    return error_response({404, "Point d'accès inconnu.", "Not found", {}});
}

}  // namespace orvanta::api
