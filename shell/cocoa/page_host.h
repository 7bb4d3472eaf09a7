#pragma once
// The port's side of the page environment: what the core's bridge asks of AppKit and
// WebKit, and the environment itself, made once per process.

#include "port_state.h"
#include "product_config.h"

namespace tallowick::shell::cocoa {

// The process's page environment; made on the first call.
[[nodiscard]] bridge::PageEnvironment& page_environment(PortState& native,
                                                        const ProductConfig& config);

}  // namespace tallowick::shell::cocoa
