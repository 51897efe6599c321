#include "net/CommonRoleManager.h"

#include "lua/LuaObject.h"

#include "battle/BattleManager.h"
#include "net/ByteStreamBuff.h"
#include "net/MsgLoginRecords.h"
#include "net/enumProtocalCommand.h"

CommonRoleManager::CommonRoleManager() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void CommonRoleManager::addObsever() {
    if (s_patch.IsPatched(kaddObsever)) [[unlikely]]
        return s_patch.Call(kaddObsever, this);
    AddMsg(MSG_CHARATTRCHANGE,
           Callback_NetMessage_Handle(this, &CommonRoleManager::CallBack_PlayerCharAttChange), 0, 1);
    AddMsg(MSG_EQUIPCHANGED, Callback_NetMessage_Handle(this, &CommonRoleManager::CallBack_EquipChange), 0,
           1);
    AddMsg(MSG_G2C_ALL_EQUIP, Callback_NetMessage_Handle(this, &CommonRoleManager::CallBack_AllEquip), 0, 1);
    Bind();
}

// No unit is registered yet (see the header): the body is not read.
void CommonRoleManager::CallBack_PlayerCharAttChange(ByteStreamBuff* buffer) {
    if (s_patch.IsPatched(kAttChange)) [[unlikely]]
        s_patch.Call(kAttChange, this, buffer ? buffer->globalID : 0u);
}
// The equipment records are read before the unit lookup.
void CommonRoleManager::CallBack_EquipChange(ByteStreamBuff* buffer) {
    if (s_patch.IsPatched(kEquipChange)) [[unlikely]]
        return s_patch.Call(kEquipChange, this, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgEquipChanged2 msg;
    msg.ReadFromByteStreamBuff(*buffer);
}
void CommonRoleManager::CallBack_AllEquip(ByteStreamBuff* buffer) {
    if (s_patch.IsPatched(kAllEquip)) [[unlikely]]
        return s_patch.Call(kAllEquip, this, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgALLEquip msg;
    msg.ReadFromByteStreamBuff(*buffer, Saroq::BattleManager::Instance()->GetPlayerMaxEquipmentCount());
}
void CommonRoleManager::CallBack_ViewRangeChange(ByteStreamBuff* buffer) {
    if (s_patch.IsPatched(kViewRange)) [[unlikely]]
        s_patch.Call(kViewRange, this, buffer ? buffer->globalID : 0u);
}
void CommonRoleManager::SetColdDownMinus(int32_t v) {
    if (s_patch.IsPatched(kSetColdDown)) [[unlikely]]
        return s_patch.Call(kSetColdDown, this, v);
    colddown = v;
}
int32_t CommonRoleManager::GetColdDownMinus() {
    if (s_patch.IsPatched(kGetColdDown)) [[unlikely]]
        return s_patch.Invoke<int32_t>(kGetColdDown, this);
    return colddown;
}
