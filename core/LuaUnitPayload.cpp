#include "core/LuaUnitPayload.h"

#include "lua/LuaFunction.h"

namespace LuaUnitPayload {

void PushSnapshot(LuaFunction* f, const LuaUnitValues& v) {
    if (!f) return;
    int32_t nonZero = 0;
    for (const auto& a : v.attributes)
        if (a.second != 0) ++nonZero;
    lua_State* L = f->ReserveParams(20 + 2 * nonZero);
    LuaPush(L, v.id);
    LuaPush(L, v.kind);
    LuaPush(L, v.name);
    LuaPush(L, v.x);
    LuaPush(L, v.y);
    LuaPush(L, v.z);
    LuaPush(L, v.dirX);
    LuaPush(L, v.dirZ);
    LuaPush(L, v.profession);
    LuaPush(L, v.appearance);
    LuaPush(L, v.width);
    LuaPush(L, v.height);
    LuaPush(L, v.monsterType);
    LuaPush(L, v.side);
    LuaPush(L, v.masterId);
    LuaPush(L, v.propertyBits);
    LuaPush(L, v.inView);
    LuaPush(L, v.heroLevel);
    LuaPush(L, v.dead);
    LuaPush(L, nonZero);
    for (const auto& a : v.attributes) {
        if (a.second == 0) continue;
        LuaPush(L, a.first);
        LuaPush(L, a.second);
    }
    f->Excute();
}

void PushValueChange(LuaFunction* f, const LuaUnitValues& v, std::vector<int32_t>& changedCodes,
                     std::vector<int32_t>& changedAttributes) {
    if (!f || (changedCodes.empty() && changedAttributes.empty())) return;
    // An upper bound (a code carries at most three values) saves a counting pass.
    lua_State* L = f->ReserveParams(1 + 4 * static_cast<int>(changedCodes.size()) +
                                    3 * static_cast<int>(changedAttributes.size()));
    LuaPush(L, v.id);
    for (int32_t code : changedCodes) {
        LuaPush(L, code);
        switch (code) {
            case 1:
                LuaPush(L, v.name);
                break;
            case 2:
                LuaPush(L, v.profession);
                break;
            case 3:
                LuaPush(L, v.appearance);
                break;
            case 4:
                LuaPush(L, v.x);
                LuaPush(L, v.y);
                LuaPush(L, v.z);
                break;
            case 5:
                LuaPush(L, v.dirX);
                LuaPush(L, v.dirZ);
                break;
            case 6:
                LuaPush(L, v.side);
                break;
            case 8:
                LuaPush(L, v.width);
                LuaPush(L, v.height);
                break;
            case 9:
                LuaPush(L, v.inView);
                break;
            case 10:
                LuaPush(L, v.monsterType);
                break;
            case 11:
                LuaPush(L, v.heroLevel);
                break;
            case 12:
                LuaPush(L, v.dead);
                break;
            case 13:
                LuaPush(L, v.masterId);
                break;
            case 14:
                LuaPush(L, v.propertyBits);
                break;
            case 15:
                LuaPush(L, v.scale);
                break;
            case 16:
                LuaPush(L, v.moveSpeed);
                break;
            default:
                break;  // 7 (attributes come as triples below) and unknown codes carry no value
        }
    }
    for (int32_t id : changedAttributes) {
        float value = 0;
        for (const auto& a : v.attributes)
            if (a.first == id) {
                value = a.second;
                break;
            }
        LuaPush(L, int32_t(7));
        LuaPush(L, id);
        LuaPush(L, value);
    }
    f->Excute();
    changedCodes.clear();
    changedAttributes.clear();
}

}  // namespace LuaUnitPayload
