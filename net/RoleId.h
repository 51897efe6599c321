#pragma once
// The current role id, stamped as header id on every message the client sends.
#include <cstdint>

namespace RoleId {
uint32_t Current();
}
