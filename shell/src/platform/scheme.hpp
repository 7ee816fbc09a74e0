// The application-private scheme: answers the web view's requests from the packed front end.
#pragma once

#include <webkit2/webkit2.h>

#include "config/app_config.hpp"

namespace orvanta::platform {

/// Registers `config.scheme` on `context` (secure, CORS-enabled) served by the resolver.
void register_scheme(WebKitWebContext* context, const config::app_config& config);

}  // namespace orvanta::platform
