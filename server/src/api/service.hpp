// The /api/ request handler: bearer-token check, per-user rate limit, JSON body reading and
// dispatch to the endpoint functions. A plain function of the request (no sockets), so tests
// and the benchmark call it directly.
#pragma once

#include <memory>

#include "api/context.hpp"
#include "api/rate_limit.hpp"
#include "api/vector_cache.hpp"
#include "config/secrets.hpp"
#include "http/message.hpp"

namespace orvanta::api {

/// JSON bodies larger than this are refused (uploads have the listener's own limit).
inline constexpr std::size_t k_json_body_limit = 1024 * 1024;

class ApiService {
  public:
    ApiService(db::Pool& pool, const config::Secrets& secrets,
               ai::providers::DeploymentSettings deployment,
               double bucket_capacity = k_bucket_capacity,
               double refill_per_second = k_refill_per_second);
    ~ApiService();
    ApiService(const ApiService&) = delete;
    ApiService& operator=(const ApiService&) = delete;

    http::Response handle(const http::Request& req);
    ApiContext& context() { return m_ctx; }

  private:
    const config::Secrets& m_secrets;
    RateLimiter m_limiter;
    VectorCache m_vectors;
    std::unique_ptr<ai::local::spell_checker> m_speller;
    ApiContext m_ctx;
};

}  // namespace orvanta::api
