#pragma once
// The allocator of buffer ids: 1 to 65,534, rising from the last id handed out, wrapping to 1,
// never 0 (0 when every id is in use).
#include <cstdint>

namespace BufferIds {
uint32_t Take();
void Release(uint32_t id);
void Reset();
}  // namespace BufferIds
