/*
 * Connects the battle server's movement messages to the units on the client, and sends the main
 * role's own move requests back. An incoming message passes a script patch check and a null test,
 * is decoded where it has a body to read, and ends in a call on the unit found by id. Outgoing
 * requests are written field by field into a new buffer and sent over the battle connection, with
 * z ahead of x in each pair. Movement state is held by the units, PreMoveMgr and CharacterManager,
 * not here. The handlers receive nothing until addObsever has registered them.
 */
#include "battle/BattleCommonMoveManager.h"

#include <cmath>
#include <limits>

#include "lua/LuaObject.h"

#include "battle/GameVideoManager.h"
#include "battle/MoveManager.h"
#include "battle/PreMoveMgr.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "net/ByteStreamBuff.h"
#include "net/CharacterManager.h"
#include "net/GameSocketManager.h"
#include "net/MsgMoveRecords.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientPlayer.h"
#include "units/ClientRole.h"

// Handlers hand the buffer's global id to a replacement (the buffer itself is not a script type).

namespace Saroq {

namespace {

ClientCharacter* UnitById(uint32_t id) {
    return ClientCharacterManager::Instance()->GetClientCharacter(id);
}
// The id comes from the message header. Handlers whose body names the unit call UnitById with that
// field instead.
ClientCharacter* UnitOf(ByteStreamBuff& buffer) {
    return UnitById(buffer.GetID());
}
// Also false for null, since dynamic_cast of a null pointer gives null.
bool IsPlayerUnit(ClientCharacter* unit) {
    return dynamic_cast<ClientPlayer*>(unit) != nullptr;
}
// Wire positions are hundredths of a world unit.
float World(int16_t hundredths) {
    // The int16_t input limits positions to -327.68 through 327.67; 1234 becomes 12.34.
    return static_cast<float>(hundredths) / 100.0f;
}
// Truncated toward zero; values beyond the wire type's range saturate instead of wrapping (or,
// for a non-finite value, becoming undefined).
template <class I>
I Truncated(float v) {
    // NaN fails both range comparisons below, so without this test it would reach the cast.
    if (std::isnan(v)) return 0;
    constexpr float lo = static_cast<float>(std::numeric_limits<I>::min());
    // For int32_t the maximum 2147483647 rounds up to 2147483648 as a float. The >= test below
    // therefore catches that value, and the next smaller float, 2147483520, fits the cast. For
    // int16_t both limits are exact.
    constexpr float hi = static_cast<float>(std::numeric_limits<I>::max());
    if (v <= lo) return std::numeric_limits<I>::min();
    if (v >= hi) return std::numeric_limits<I>::max();
    return static_cast<I>(v);
}
void ResetJoystickPanelTime() {
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eResetJoystickPanelLastTime, 0);
}

}  // namespace

BattleCommonMoveManager::BattleCommonMoveManager() {
    // A replacement runs on an object whose members already have their default values.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
}

// Each handler is bound to this instance, so the object has to outlive its registrations. A new
// message needs its AddMsg line ahead of Bind, which closes the list.
void BattleCommonMoveManager::addObsever() {
    PATCH_SLOT(kaddObsever);
    SignleBase<BattleCommonMoveManager>::addObsever();
    using H = Callback_NetMessage_Handle;
    using M = BattleCommonMoveManager;
    AddMsg(MSG_UNPLAYERMOVINGTOPOS, H(this, &M::CallBack_UnPlayerMovingToPos), 0, 1);
    AddMsg(MSG_UNPLAYERMOVINGVERTIFYPOS, H(this, &M::CallBack_UnPlayerMovingVerifyPos), 0, 1);
    AddMsg(MSG_PLAYERVERIFYPOS, H(this, &M::CallBack_PlayerVerifyPos), 0, 1);
    AddMsg(MSG_S2C_AI_MOVING_STATUS, H(this, &M::CallBack_AIMovingStatus), 0, 1);
    AddMsg(MSG_S2C_PLAYER_STOP_ACK, H(this, &M::CallBack_PlayerStopAck), 0, 1);
    AddMsg(MSG_S2C_NOTIFY_PLAYER_STOP, H(this, &M::CallBack_NotifyPlayerStop), 0, 1);
    AddMsg(MSG_S2C_PLAYER_RESETMOVE, H(this, &M::CallBack_PlayerResetMove), 0, 1);
    AddMsg(MSG_S2C_PLAYER_INSTANT_MOVE, H(this, &M::CallBack_PlayerInstantMove), 0, 1);
    AddMsg(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, H(this, &M::CallBack_NotifyPlayerMoveList), 0, 1);
    AddMsg(MSG_S2C_NOTIFY_PLAYER_MOVE_LIST_EX, H(this, &M::CallBack_NotifyPlayerMoveListSelf), 0, 1);
    AddMsg(MSG_STOP_MOVE, H(this, &M::CallBack_MsgStopMove), 0, 1);
    AddMsg(MSG_S2C_RESET_MOVE_DATA, H(this, &M::CallBack_ResetMoveData), 0, 1);
    AddMsg(MSG_S2C_SET_FIGHTER_POS, H(this, &M::CallBack_SetFighterPos), 0, 1);
    AddMsg(MSG_CHANGEDIR, H(this, &M::CallBack_OnMsgChangeDir), 0, 1);
    AddMsg(MSG_S2C_ASSAULTSYNC_POS, H(this, &M::CallBack_OnAssaultSyncPos), 0, 1);
    AddMsg(MSG_CHANGEDIR_LIMITED, H(this, &M::CallBack_onMsgChangeDirLimited), 0, 1);
    Bind();
}

// The server sends these; the client acts on none of them.
void BattleCommonMoveManager::CallBack_UnPlayerMovingToPos(ByteStreamBuff* buffer) {
    // The patch check comes before any null test, so a missing buffer is reported to a replacement
    // as id 0. The other handlers use the same expression for the same reason.
    PATCH_SLOT(kUnPlayerMovingToPos, buffer ? buffer->globalID : 0u);
}
void BattleCommonMoveManager::CallBack_UnPlayerMovingVerifyPos(ByteStreamBuff* buffer) {
    PATCH_SLOT(kUnPlayerMovingVerifyPos, buffer ? buffer->globalID : 0u);
}
void BattleCommonMoveManager::CallBack_PlayerStopAck(ByteStreamBuff* buffer) {
    PATCH_SLOT(kPlayerStopAck, buffer ? buffer->globalID : 0u);
}
void BattleCommonMoveManager::CallBack_NotifyPlayerStop(ByteStreamBuff* buffer) {
    PATCH_SLOT(kNotifyPlayerStop, buffer ? buffer->globalID : 0u);
}

void BattleCommonMoveManager::CallBack_PlayerVerifyPos(ByteStreamBuff* buffer) {
    PATCH_SLOT(kPlayerVerifyPos, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgPlayerVerifyPos msg;
    msg.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;
    if (unit->IsGoSwitch()) ResetJoystickPanelTime();
    // The direction is scaled by the same hundredth as the position. Height isn't part of the
    // message, so y is passed as 0.
    unit->GetMoveCtrl()->PushPlayerVerify(unit, Vector3(World(msg.vPos.x), 0.0f, World(msg.vPos.y)),
                                          World(msg.vDir.x), World(msg.vDir.y), msg.bChange);
}

void BattleCommonMoveManager::CallBack_AIMovingStatus(ByteStreamBuff* buffer) {
    PATCH_SLOT(kAIMovingStatus, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgAIMovingStatus msg;
    msg.ReadFromByteStreamBuff(*buffer);
    // Only the server's moving flag is stored on the unit; its path and position are left alone.
    if (ClientCharacter* unit = UnitOf(*buffer)) unit->SetServerMoveState(msg.bMoving);
}

// Shared by the normal and the replay path message; both callers have ruled out a null unit. A
// start of (1250, -300) on the wire becomes x 12.5, z -3. Only the start is scaled here, and the
// list itself goes to Push_MoveList as decoded.
void BattleCommonMoveManager::ApplyMoveList(ClientCharacter& unit, const MsgNotifyPlayerMoveList& list) {
    VGamePlayerMoveCtrl* ctrl = unit.GetMoveCtrl();
    ctrl->OnResetMove(&unit);
    ctrl->OnGetMoveServerSyncPos(&unit, World(list.vPos.x), World(list.vPos.y));
    ctrl->Push_MoveList(&unit, list);
}

void BattleCommonMoveManager::CallBack_NotifyPlayerMoveList(ByteStreamBuff* buffer) {
    PATCH_SLOT(kNotifyPlayerMoveList, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgNotifyPlayerMoveList list;
    list.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;
    // While the client steers the main role, the server's paths must not override its move.
    if (unit->IsGoSwitch() && PreMoveMgr::Instance()->IsMoveInClientControl()) return;
    ApplyMoveList(*unit, list);
}

void BattleCommonMoveManager::CallBack_NotifyPlayerMoveListSelf(ByteStreamBuff* buffer) {
    PATCH_SLOT(kNotifyPlayerMoveListSelf, buffer ? buffer->globalID : 0u);
    // Tested before decoding, so outside a replay the body is never read. Unlike the normal path
    // message, this one has no client control check: the recorded path is applied to the own role
    // as well.
    if (buffer == nullptr || !GameVideoManager::bDrive.load()) return;
    MsgNotifyPlayerMoveList list;
    list.ReadFromByteStreamBuff(*buffer);
    if (ClientCharacter* unit = UnitOf(*buffer)) ApplyMoveList(*unit, list);
}

void BattleCommonMoveManager::CallBack_PlayerResetMove(ByteStreamBuff* buffer) {
    PATCH_SLOT(kPlayerResetMove, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    // The message is used for its header id alone; no body is read.
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;
    unit->GetMoveCtrl()->OnResetMove(unit);
    if (unit->IsGoSwitch()) ResetJoystickPanelTime();
}

void BattleCommonMoveManager::CallBack_PlayerInstantMove(ByteStreamBuff* buffer) {
    PATCH_SLOT(kPlayerInstantMove, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgPlayerInstantMove msg;
    msg.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;
    // The target replaces the path at once through OnInstantMove, and bCameraMove is passed along
    // for the follower to act on.
    unit->GetMoveCtrl()->OnInstantMove(unit, Vector3(World(msg.kTargetPos.x), 0.0f, World(msg.kTargetPos.y)),
                                       msg.bCameraMove);
}

void BattleCommonMoveManager::CallBack_MsgStopMove(ByteStreamBuff* buffer) {
    PATCH_SLOT(kMsgStopMove, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgStopMove msg;
    msg.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    // Narrower than CallBack_PlayerResetMove: the stop applies only to a player unit with its
    // go-switch on, and the joystick panel time is not reset.
    if (unit == nullptr || !IsPlayerUnit(unit) || !unit->IsGoSwitch()) return;
    unit->GetMoveCtrl()->OnResetMove(unit);
}

void BattleCommonMoveManager::CallBack_ResetMoveData(ByteStreamBuff* buffer) {
    PATCH_SLOT(kResetMoveData, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr || !IsPlayerUnit(unit)) return;
    // Goes to the unit's move manager, not to the path follower that the other resets use.
    unit->GetMoveMgr()->ResetMoveData(unit);
}

void BattleCommonMoveManager::CallBack_SetFighterPos(ByteStreamBuff* buffer) {
    PATCH_SLOT(kSetFighterPos, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    // The buffer is read in sequence, so these three reads must keep their order. The unit id is
    // in the body here, and the floats are already whole world units, so World is not applied.
    const uint32_t id = buffer->Read_uInt();
    const float a = buffer->Read_Float();
    const float b = buffer->Read_Float();
    ClientCharacter* unit = UnitById(id);
    if (unit == nullptr || !IsPlayerUnit(unit)) return;
    // Stopped first, so the new position isn't set while a move is in progress. The first float is
    // z and the second x, hence b before a: a body of 7.0, 12.0 puts the unit at x 12, z 7.
    unit->StopMove();
    unit->SetPosition(b, a, true);
}

void BattleCommonMoveManager::CallBack_OnMsgChangeDir(ByteStreamBuff* buffer) {
    PATCH_SLOT(kOnMsgChangeDir, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgChangeDir msg;
    msg.ReadFromByteStreamBuff(*buffer);
    // The unit is named by the body field, not by the header id. Towers keep their facing.
    ClientCharacter* unit = UnitById(msg.uPlayerID);
    if (unit == nullptr || msg.iDirX == 0 || msg.iDirY == 0 || unit->IsTower()) return;
    unit->SetDir(msg.iDirX, msg.iDirY, unit->IsMonster(), false);
}

void BattleCommonMoveManager::CallBack_onMsgChangeDirLimited(ByteStreamBuff* buffer) {
    PATCH_SLOT(konMsgChangeDirLimited, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgChangeDirLimited msg;
    msg.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;
    // A begin message starts a rotation with a direction and speed, and an end message needs
    // neither. Other state values change nothing.
    switch (msg.iState) {
        case MsgChangeDirLimited::eState_Begin:
            unit->BeginLimitedRotation(msg.iDirX, msg.iDirY, msg.fRotateSpeed);
            break;
        case MsgChangeDirLimited::eState_End:
            unit->EndLimitedRotation();
            break;
        default:
            break;
    }
}

void BattleCommonMoveManager::CallBack_OnAssaultSyncPos(ByteStreamBuff* buffer) {
    PATCH_SLOT(kOnAssaultSyncPos, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgPlayerAssaultSyncPos msg;
    msg.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;
    const float x = World(msg.vPos.x);
    const float z = World(msg.vPos.y);
    VGamePlayerMoveCtrl* ctrl = unit->GetMoveCtrl();
    // With no dash running on the client, the server's position goes to the follower for checking,
    // height included. The dash branch below works on the ground plane and doesn't use fHeight.
    if (!ctrl->IsAssaultMoving()) {
        ctrl->VerifyAssaultPos(unit, x, msg.fHeight, z, msg.bEnd);
        return;
    }
    AssaultMgr* assault = ctrl->GetAssaultMgr();
    if (assault != nullptr) assault->OnGetAssaultServerSyncPos(Vector2(x, z), msg.bEnd);
    // On the last sync the dash manager gets the position first, then finishes at that same point.
    // The flag is cleared even without a dash manager; otherwise later syncs would keep taking the
    // dash branch.
    if (msg.bEnd) {
        if (assault != nullptr) assault->finishAssault(Vector3(x, 0.0f, z));
        ctrl->SetIsAssaultMoving(false);
    }
}

void BattleCommonMoveManager::RoleMoveToTarget(float xTar, float yTar, float xSrc, float ySrc) {
    // The method is static, so a replacement gets the four coordinates and no instance, and takes
    // over the whole call.
    if (s_patch.IsPatched(kRoleMoveToTarget)) [[unlikely]]
        return s_patch.Call(kRoleMoveToTarget, xTar, yTar, xSrc, ySrc);
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_C2S_PLAYER_MOVE_REQ1);
    // The target goes before the source and y before x. A target of (12.5, -3.25) is written as
    // -3250, then 12500. The source is whatever the caller passes; the role's own position isn't
    // consulted.
    b->Write_Int(Truncated<int32_t>(yTar * 1000.0f));
    b->Write_Int(Truncated<int32_t>(xTar * 1000.0f));
    b->Write_Int(Truncated<int32_t>(ySrc * 1000.0f));
    b->Write_Int(Truncated<int32_t>(xSrc * 1000.0f));
    b->Write_Float(0.0f);
    GameSocketManager::Instance()->SendMsgDataToBattle(b);
}

void BattleCommonMoveManager::RoleStop() {
    PATCH_SLOT(kRoleStop);
    ClientRole* role = ClientCharacterManager::Instance()->GetMainRole();
    if (role == nullptr) return;
    // StopMove depends on the go-switch, but keep-moving and the pre-move control end in both
    // cases. The position is read after this, so the server is told where the role stands once
    // stopped. Without a main role nothing is sent.
    if (role->IsGoSwitch()) role->StopMove();
    role->GetMoveMgr()->SetKeepMoving(false);
    PreMoveMgr::Instance()->OnMoveControlEnd();

    const Vector3& pos = role->GetPosition();
    const Vector3& dir = role->GetDir();
    float fx = dir.x, fz = dir.z;
    // Only the ground part of the facing counts: x 3, z 4 has length 5 and becomes 0.6, 0.8, sent
    // below as 80 and then 60.
    const float len = std::sqrt(fx * fx + fz * fz);
    if (len > 0.0f) {
        fx /= len;
        fz /= len;
    } else {
        fx = fz = 0.0f;  // no facing: zero rather than NaN on the wire
    }
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_C2S_PLAYER_STOP_REQ);
    b->Write_uInt(0);
    b->Write_uLong(CharacterManager::Instance()->GetServerTimeByClientTime());
    // Positions go out as int16_t hundredths, the scale World undoes on incoming ones, so 12.34 is
    // sent as about 1234 and 400 is held at 32767. The facing below uses the same factor but stays
    // a float, with no truncation.
    b->Write_Short(Truncated<int16_t>(pos.z * 100.0f));
    b->Write_Short(Truncated<int16_t>(pos.x * 100.0f));
    b->Write_Float(fz * 100.0f);
    b->Write_Float(fx * 100.0f);
    GameSocketManager::Instance()->SendMsgDataToBattle(b);
}

void BattleCommonMoveManager::SendChangePreMoveStateReq(bool enabled) {
    PATCH_SLOT(kSendChangePreMoveStateReq, enabled);
    CharacterManager* cm = CharacterManager::Instance();
    // Repeating the current state sends nothing. The flag compared is the one in CharacterManager,
    // not m_bGoSwitch, and it changes before the message goes out, without waiting for an answer.
    if (cm->GetGoSwitch() == enabled) return;
    cm->SetGoSwitch(enabled);
    WriteSteamBuff* b = ByteStreamBuff::CreateByteStreamBuff(MSG_C2S_CHANGE_CLIENTPREMOVE);
    b->Write_uShort(enabled ? 1 : 0);
    GameSocketManager::Instance()->SendMsgDataToBattle(b);
}

}  // namespace Saroq
