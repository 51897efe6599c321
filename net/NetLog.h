#pragma once
// Error lines of the network layer go to the engine error log through the system logger.
#include <string_view>

namespace NetLog {
void Error(std::string_view text);
}
