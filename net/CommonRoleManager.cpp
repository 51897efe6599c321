/*
 * Applies attribute and equipment notices to the battle unit registered under the buffer's header
 * id. addObsever ties three message types to their handlers, and the handlers find the unit
 * through UnitOf. An attribute notice carries a count byte and that many pairs of id and value;
 * ApplyAttribute stores each on the unit, passes it to CharacterManager, or turns it into an
 * action such as a revival.
 */
#include "net/CommonRoleManager.h"

#include "lua/LuaObject.h"

#include "battle/BattleManager.h"
#include "core/CSharpCallLuaUtil.h"
#include "net/ByteStreamBuff.h"
#include "net/CharacterManager.h"
#include "net/MsgLoginRecords.h"
#include "net/enumProtocalCommand.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace {
ClientCharacter* UnitOf(ByteStreamBuff& buffer) {
    return ClientCharacterManager::Instance()->GetClientCharacter(buffer.GetID());
}

// One (attribute, value) pair of an attribute notice, applied as the servers mean it: most are
// stored on the unit, a few are account values or events that are not stored.
void ApplyAttribute(ClientCharacter& unit, uint8_t id, int32_t value) {
    CharacterManager* role = CharacterManager::Instance();
    // A float holds whole numbers exactly only up to 16,777,216, so calls that need the integer
    // itself are given value instead.
    const float f = static_cast<float>(value);
    switch (id) {
        case CharAttr_HP:
            unit.SetAttribute(id, f);
            // The new HP is stored before this test, so DoRelive runs with it in place. A value of
            // 0 or less revives nobody, and neither does a unit that is not a role.
            if (value >= 1 && unit.IsRole() && unit.IsDead()) unit.DoRelive();
            break;
        // Listed only to be dropped; without this case the default would store it on the unit.
        case CharAttr_RESERVE_3:
            break;
        case CharAttr_Level:
            unit.UpdateBatHeroLv(value);
            unit.SetAttribute(id, f);
            break;
        case CharAttr_Exp:
            unit.UpdateHeroExpBar(value);
            unit.SetAttribute(id, f);
            break;
        case CharAttr_AttributePoint:
            role->UpdateSkillPoint(value);
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eCharAttr_AttributePoint, value);
            break;
        case CharAttr_Relive:
            if (unit.IsDead()) unit.DoRelive();
            break;
        case CharAttr_MoveSpeed:
        case CharAttr_Constitution:
        case CharAttr_Agility:
        case CharAttr_BaseMoveSpeed:
            // These four arrive in hundredths: a value of 350 is stored as 3.5. The store comes
            // first so that UpdateMoveSpeed can work from the new value.
            unit.SetAttribute(id, f * 0.01f);
            unit.UpdateMoveSpeed();
            break;
        case CharAttr_Point:
            role->OnNotifyPoint(static_cast<uint32_t>(value));
            break;
        case CharAttr_Side:
            unit.SetPlayerSide(static_cast<uint16_t>(value));
            break;
        case CharAttr_ExploitValue:
            // The first argument is the exploit value and the second the kill count; -1 stands in
            // for the one this notice does not carry.
            role->OnUpdateAccountData(value, -1);
            break;
        case CharAttr_ExploitKillPlayer:
            role->OnUpdateAccountData(-1, value);
            break;
        case CharAttr_Spirit:
            role->OnNotifySpirit(static_cast<uint32_t>(value));
            break;
        case CharAttr_SpiritMax:
            role->OnNotifySpiritMax(static_cast<uint32_t>(value));
            break;
        case CharAttr_Elo:
            role->OnNotifyElo(value);
            break;
        case CharAttr_PlayerDecorationView:
            unit.SetAttribute(id, f);
            // Only stored: the slots are shown again from the unit's own flags.
            if (unit.IsPlayer()) {
                const bool* shows = unit.GetDecorationShows();
                // GetDecorationShows must point to at least 16 flags, one for each slot from 0 to
                // 15.
                for (int i = 0; i < 16; ++i) unit.SetDecorationView(i, shows[i]);
            }
            break;
        // Any id not listed is stored unscaled, so a new attribute needs its own case only for
        // scaling or a side effect.
        default:
            unit.SetAttribute(id, f);
            break;
    }
}
}  // namespace

CommonRoleManager::CommonRoleManager() {
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

void CommonRoleManager::addObsever() {
    PATCH_SLOT(kaddObsever);
    AddMsg(MSG_CHARATTRCHANGE,
           Callback_NetMessage_Handle(this, &CommonRoleManager::CallBack_PlayerCharAttChange), 0, 1);
    AddMsg(MSG_EQUIPCHANGED, Callback_NetMessage_Handle(this, &CommonRoleManager::CallBack_EquipChange), 0,
           1);
    AddMsg(MSG_G2C_ALL_EQUIP, Callback_NetMessage_Handle(this, &CommonRoleManager::CallBack_AllEquip), 0, 1);
    Bind();
}

void CommonRoleManager::CallBack_PlayerCharAttChange(ByteStreamBuff* buffer) {
    PATCH_SLOT(kAttChange, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;  // the body is not read
    const uint8_t count = buffer->Read_Byte();
    // Pairs apply in the order sent, so a later pair acts on what an earlier one stored. The byte
    // counter is wide enough: with the largest count, 255, the loop ends when i reaches 255,
    // before it could wrap.
    for (uint8_t i = 0; i < count; ++i) {
        const uint8_t id = buffer->Read_Byte();
        const int32_t value = buffer->Read_Int();
        ApplyAttribute(*unit, id, value);
    }
}
// The equipment records are read and the unit is looked up; the scripts take these notices
// through the types they list, so nothing more is done with them here.
void CommonRoleManager::CallBack_EquipChange(ByteStreamBuff* buffer) {
    PATCH_SLOT(kEquipChange, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgEquipChanged2 msg;
    msg.ReadFromByteStreamBuff(*buffer);
    UnitOf(*buffer);
}
void CommonRoleManager::CallBack_AllEquip(ByteStreamBuff* buffer) {
    PATCH_SLOT(kAllEquip, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgALLEquip msg;
    // The equipment count the reader needs is taken from the battle manager at this moment, not
    // from the notice.
    msg.ReadFromByteStreamBuff(*buffer, Saroq::BattleManager::Instance()->GetPlayerMaxEquipmentCount());
    UnitOf(*buffer);
}
void CommonRoleManager::CallBack_ViewRangeChange(ByteStreamBuff* buffer) {
    PATCH_SLOT(kViewRange, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    // The sight value is read only when the unit exists; otherwise the body stays unread.
    if (ClientCharacter* unit = UnitOf(*buffer)) unit->SetPlayerViewSight(buffer->Read_FloatKorX());
}
void CommonRoleManager::SetColdDownMinus(int32_t v) {
    PATCH_SLOT(kSetColdDown, v);
    colddown = v;
}
int32_t CommonRoleManager::GetColdDownMinus() {
    PATCH_SLOT_R(int32_t, kGetColdDown);
    return colddown;
}
