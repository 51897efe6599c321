#include "core/LuaUnitPayload.h"

#include "lua/LuaFunction.h"

namespace LuaUnitPayload {

void PushSnapshot(LuaFunction* f, const LuaUnitValues& v) {
    if (!f) return;
    int32_t nonZero = 0;
    for (const auto& a : v.attributes)
        if (a.second != 0) ++nonZero;
    f->ReserveParams(20 + 2 * nonZero);
    f->PushReserved(v.id);
    f->PushReserved(v.kind);
    f->PushReserved(v.name);
    f->PushReserved(v.x);
    f->PushReserved(v.y);
    f->PushReserved(v.z);
    f->PushReserved(v.dirX);
    f->PushReserved(v.dirZ);
    f->PushReserved(v.profession);
    f->PushReserved(v.appearance);
    f->PushReserved(v.width);
    f->PushReserved(v.height);
    f->PushReserved(v.monsterType);
    f->PushReserved(v.side);
    f->PushReserved(v.masterId);
    f->PushReserved(v.propertyBits);
    f->PushReserved(v.inView);
    f->PushReserved(v.heroLevel);
    f->PushReserved(v.dead);
    f->PushReserved(nonZero);
    for (const auto& a : v.attributes) {
        if (a.second == 0) continue;
        f->PushReserved(a.first);
        f->PushReserved(a.second);
    }
    f->Excute();
}

void PushValueChange(LuaFunction* f, const LuaUnitValues& v, std::vector<int32_t>& changedCodes,
                     std::vector<int32_t>& changedAttributes) {
    if (!f || (changedCodes.empty() && changedAttributes.empty())) return;
    // An upper bound (a code carries at most three values) saves a counting pass.
    f->ReserveParams(1 + 4 * static_cast<int>(changedCodes.size()) +
                     3 * static_cast<int>(changedAttributes.size()));
    f->PushReserved(v.id);
    for (int32_t code : changedCodes) {
        f->PushReserved(code);
        switch (code) {
            case 1:
                f->PushReserved(v.name);
                break;
            case 2:
                f->PushReserved(v.profession);
                break;
            case 3:
                f->PushReserved(v.appearance);
                break;
            case 4:
                f->PushReserved(v.x);
                f->PushReserved(v.y);
                f->PushReserved(v.z);
                break;
            case 5:
                f->PushReserved(v.dirX);
                f->PushReserved(v.dirZ);
                break;
            case 6:
                f->PushReserved(v.side);
                break;
            case 8:
                f->PushReserved(v.width);
                f->PushReserved(v.height);
                break;
            case 9:
                f->PushReserved(v.inView);
                break;
            case 10:
                f->PushReserved(v.monsterType);
                break;
            case 11:
                f->PushReserved(v.heroLevel);
                break;
            case 12:
                f->PushReserved(v.dead);
                break;
            case 13:
                f->PushReserved(v.masterId);
                break;
            case 14:
                f->PushReserved(v.propertyBits);
                break;
            case 15:
                f->PushReserved(v.scale);
                break;
            case 16:
                f->PushReserved(v.moveSpeed);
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
        f->PushReserved(int32_t(7));
        f->PushReserved(id);
        f->PushReserved(value);
    }
    f->Excute();
    changedCodes.clear();
    changedAttributes.clear();
}

}  // namespace LuaUnitPayload
