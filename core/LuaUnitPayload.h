#pragma once
// The two push-style payloads of the numbered callbacks: the unit snapshot (callbacks 24 and 26)
// and the per-frame unit value change (callback 31). The unit fills the records; these functions
// push them in the fixed order the scripts read.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

class LuaFunction;

// Every value a unit reports to the scripts. The name and the attributes are views of the unit's
// own, not copies: a record is filled and pushed at once, before any script runs.
struct LuaUnitValues {
    uint32_t id = 0;
    uint16_t kind = 0;
    std::string_view name;
    float x = 0, y = 0, z = 0;  // position
    float dirX = 0, dirZ = 0;   // facing
    uint32_t profession = 0;
    uint32_t appearance = 0;
    float width = 0, height = 0;  // model size
    int32_t monsterType = 0;
    uint16_t side = 0;
    uint32_t masterId = 0;
    uint32_t propertyBits = 0;
    bool inView = false;
    int32_t heroLevel = 0;
    bool dead = false;
    float scale = 0;
    float moveSpeed = 0;
    // Attribute id -> value; none when null.
    const std::map<int32_t, float>* attributes = nullptr;
};

namespace LuaUnitPayload {

// Callbacks 24 and 26: id, kind, name; position; facing; profession ... dead; then the count of
// non-zero attributes and their (id, value) pairs. Skipped when `f` is null.
void PushSnapshot(LuaFunction* f, const LuaUnitValues& v);

// Callback 31: unit id, then each changed value code with its values (code 7 and unknown codes
// carry none), then 7, id, value for each changed attribute. Runs only when one of the sets is
// not empty and `f` is not null; both sets are cleared after the call.
void PushValueChange(LuaFunction* f, const LuaUnitValues& v, std::vector<int32_t>& changedCodes,
                     std::vector<int32_t>& changedAttributes);

}  // namespace LuaUnitPayload
