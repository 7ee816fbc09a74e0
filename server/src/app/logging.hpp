// The service's log: every line goes to standard output (the access log included). Lines are
// buffered and flushed each second and at once for warnings and errors, so a busy service does
// not pay one write per request; a terminal still sees each line as it comes.
#pragma once

namespace orvanta::app {

void configure_logging();

}  // namespace orvanta::app
