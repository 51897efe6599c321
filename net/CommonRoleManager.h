#pragma once
// The servers' notices of changed unit attributes and equipment. They apply to the battle unit
// registered under the header id (a notice for an unknown unit is ignored), to the logged-in
// role's account values and, for attribute points, to the scripts.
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

    enum Op {
        kCtor,
        kaddObsever,
        kAttChange,
        kEquipChange,
        kAllEquip,
        kViewRange,
        kSetColdDown,
        kGetColdDown
    };
    static inline LuaPatchTableOf s_patch{"Saroq.CommonRoleManager",
                                          ".ctor",
                                          "addObsever",
                                          "CallBack_PlayerCharAttChange",
                                          "CallBack_EquipChange",
                                          "CallBack_AllEquip",
                                          "CallBack_ViewRangeChange",
                                          "SetColdDownMinus",
                                          "GetColdDownMinus"};

private:
    friend class SignleBase<CommonRoleManager>;
    CommonRoleManager();
};
