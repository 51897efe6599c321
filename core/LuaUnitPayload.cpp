/*
 * Flattens a unit's values into one run of Lua arguments and calls a script function with them, so
 * no table is built per unit. Both functions reserve room first, push in a fixed order, then start
 * the script with Excute. That order is the contract with the scripts: a value added, dropped or
 * moved shifts what each later parameter receives.
 */
#include "core/LuaUnitPayload.h"

#include "lua/LuaFunction.h"
#include "units/ClientCharacterTypes.h"

namespace LuaUnitPayload {

void PushSnapshot(LuaFunction* f, const LuaUnitValues& v) {
    if (!f) return;
    static const std::map<int32_t, float> kNone;
    const std::map<int32_t, float>& attributes = v.attributes ? *v.attributes : kNone;
    // The count is pushed ahead of the pairs, so it takes a pass of its own, and its zero test
    // must match the one in the push loop. With attributes {1: 5, 2: 0, 3: 2}, nonZero is 2, room
    // is reserved for 20 + 4 values, and the tail reads 2, 1, 5, 3, 2.
    int32_t nonZero = 0;
    for (const auto& a : attributes)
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
    for (const auto& a : attributes) {
        if (a.second == 0) continue;
        LuaPush(L, a.first);
        LuaPush(L, a.second);
    }
    f->Excute();
}

void PushValueChange(LuaFunction* f, const LuaUnitValues& v, std::vector<int32_t>& changedCodes,
                     std::vector<int32_t>& changedAttributes) {
    // A null f returns before the clears, so pending changes stay in both vectors.
    if (!f || (changedCodes.empty() && changedAttributes.empty())) return;
    // An upper bound (a code carries at most three values) saves a counting pass.
    lua_State* L = f->ReserveParams(1 + 4 * static_cast<int>(changedCodes.size()) +
                                    3 * static_cast<int>(changedAttributes.size()));
    LuaPush(L, v.id);
    for (int32_t code : changedCodes) {
        // The code goes first because it tells the script how many values follow. Codes
        // SetPosition and SetDead plus one attribute reserve 1 + 8 + 3 = 12 places and push 1 + 4
        // + 2 + 3 = 10.
        LuaPush(L, code);
        using T = ePlayerValuetType;
        switch (static_cast<T>(code)) {
            case T::SetName:
                LuaPush(L, v.name);
                break;
            case T::SetProfession:
                LuaPush(L, v.profession);
                break;
            case T::SetAppearance:
                LuaPush(L, v.appearance);
                break;
            case T::SetPosition:
                LuaPush(L, v.x);
                LuaPush(L, v.y);
                LuaPush(L, v.z);
                break;
            case T::SetDir:
                LuaPush(L, v.dirX);
                LuaPush(L, v.dirZ);
                break;
            case T::SetSide:
                LuaPush(L, v.side);
                break;
            case T::SetModelSize:
                LuaPush(L, v.width);
                LuaPush(L, v.height);
                break;
            case T::SetInView:
                LuaPush(L, v.inView);
                break;
            case T::SetMonsterType:
                LuaPush(L, v.monsterType);
                break;
            case T::SetHeroLevel:
                LuaPush(L, v.heroLevel);
                break;
            case T::SetDead:
                LuaPush(L, v.dead);
                break;
            case T::SetMasterID:
                LuaPush(L, v.masterId);
                break;
            case T::SetPlayerProperty:
                LuaPush(L, v.propertyBits);
                break;
            case T::SetModelScale:
                LuaPush(L, v.scale);
                break;
            case T::SetSpeed:
                LuaPush(L, v.moveSpeed);
                break;
            default:
                break;  // attributes come as triples below; unknown codes carry no value
        }
    }
    for (int32_t id : changedAttributes) {
        // An attribute missing from the map is still reported, as 0, so the script learns that it
        // went away.
        float value = 0;
        if (v.attributes) {
            auto it = v.attributes->find(id);
            if (it != v.attributes->end()) value = it->second;
        }
        LuaPush(L, static_cast<int32_t>(ePlayerValuetType::SetAttribute));
        LuaPush(L, id);
        LuaPush(L, value);
    }
    f->Excute();
    // The sets are cleared only once Excute has returned, since the loops above read from them.
    changedCodes.clear();
    changedAttributes.clear();
}

}  // namespace LuaUnitPayload
