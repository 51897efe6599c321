#pragma once
// The servers' notices of changed unit attributes and equipment. They apply to battle units
// looked up by the header id; until the unit registry exists no unit is registered, so each
// notice is ignored as for an unknown unit (the equipment records are still read, with the
// battle map's slot count).
#include <cstdint>

#include "core/SignleBase.h"
#include "lua/LuaPatch.h"

class ByteStreamBuff;

class CommonRoleManager : public SignleBase<CommonRoleManager> {
public:
    void addObsever() override;
    void CallBack_PlayerCharAttChange(ByteStreamBuff* buffer);
    void CallBack_EquipChange(ByteStreamBuff* buffer);
    void CallBack_AllEquip(ByteStreamBuff* buffer);
    void CallBack_ViewRangeChange(ByteStreamBuff* buffer);
    void SetColdDownMinus(int32_t v);
    int32_t GetColdDownMinus();

    int32_t colddown = 40;

    enum Op { kCtor, kaddObsever, kAttChange, kEquipChange, kAllEquip, kViewRange, kSetColdDown, kGetColdDown };
    static inline LuaPatchTable s_patch{
        "Saroq.CommonRoleManager",
        {".ctor", "addObsever", "CallBack_PlayerCharAttChange", "CallBack_EquipChange", "CallBack_AllEquip",
         "CallBack_ViewRangeChange", "SetColdDownMinus", "GetColdDownMinus"}};

private:
    friend class SignleBase<CommonRoleManager>;
    CommonRoleManager();
};
