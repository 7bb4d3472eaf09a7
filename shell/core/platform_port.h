#pragma once
// The port the build chose (TALLOWICK_PORT) defines this, in shell/<port>/. Only the
// program calls it, to hand the port to the builder; the core never does.

#include <memory>

#include "port.h"

namespace tallowick::shell {

[[nodiscard]] std::unique_ptr<Port> make_platform_port();

}  // namespace tallowick::shell
