#include "core/LuaUnitPayload.h"

#include "lua/LuaFunction.h"

namespace LuaUnitPayload {

void PushSnapshot(LuaFunction* f, const LuaUnitValues& v) {
    if (!f) return;
    f->PushParam(v.id);
    f->PushParam(v.kind);
    f->PushParam(v.name);
    f->PushParam(v.x);
    f->PushParam(v.y);
    f->PushParam(v.z);
    f->PushParam(v.dirX);
    f->PushParam(v.dirZ);
    f->PushParam(v.profession);
    f->PushParam(v.appearance);
    f->PushParam(v.width);
    f->PushParam(v.height);
    f->PushParam(v.monsterType);
    f->PushParam(v.side);
    f->PushParam(v.masterId);
    f->PushParam(v.propertyBits);
    f->PushParam(v.inView);
    f->PushParam(v.heroLevel);
    f->PushParam(v.dead);
    int32_t n = 0;
    for (const auto& a : v.attributes)
        if (a.second != 0) ++n;
    f->PushParam(n);
    for (const auto& a : v.attributes) {
        if (a.second == 0) continue;
        f->PushParam(a.first);
        f->PushParam(a.second);
    }
    f->Excute();
}

void PushValueChange(LuaFunction* f, const LuaUnitValues& v, std::vector<int32_t>& changedCodes,
                     std::vector<int32_t>& changedAttributes) {
    if (!f || (changedCodes.empty() && changedAttributes.empty())) return;
    f->PushParam(v.id);
    for (int32_t code : changedCodes) {
        f->PushParam(code);
        switch (code) {
            case 1:
                f->PushParam(v.name);
                break;
            case 2:
                f->PushParam(v.profession);
                break;
            case 3:
                f->PushParam(v.appearance);
                break;
            case 4:
                f->PushParam(v.x);
                f->PushParam(v.y);
                f->PushParam(v.z);
                break;
            case 5:
                f->PushParam(v.dirX);
                f->PushParam(v.dirZ);
                break;
            case 6:
                f->PushParam(v.side);
                break;
            case 8:
                f->PushParam(v.width);
                f->PushParam(v.height);
                break;
            case 9:
                f->PushParam(v.inView);
                break;
            case 10:
                f->PushParam(v.monsterType);
                break;
            case 11:
                f->PushParam(v.heroLevel);
                break;
            case 12:
                f->PushParam(v.dead);
                break;
            case 13:
                f->PushParam(v.masterId);
                break;
            case 14:
                f->PushParam(v.propertyBits);
                break;
            case 15:
                f->PushParam(v.scale);
                break;
            case 16:
                f->PushParam(v.moveSpeed);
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
        f->PushParam(int32_t(7));
        f->PushParam(id);
        f->PushParam(value);
    }
    f->Excute();
    changedCodes.clear();
    changedAttributes.clear();
}

}  // namespace LuaUnitPayload
