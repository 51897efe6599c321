// The bullet handlers (flight data, move target, facing, explosion, carried targets), the map
// mask handlers and the game over.
#include <cmath>
#include <vector>

#include "lua/LuaObject.h"

#include "battle/BattleCGameInterfaceManager.h"
#include "battle/BattleManager.h"
#include "battle/CameraController.h"
#include "battle/GameSceneManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "core/Logger.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "net/ByteStreamBuff.h"
#include "net/CSnapShotRecords.h"
#include "net/MsgBattleRecords.h"
#include "units/ClientBullet.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

namespace Saroq {

namespace {

// Finds the unit a message is about by the id the buffer carries, not by a field of the payload.
// The result is null when the client has no such unit, so callers test it before use.
ClientCharacter* UnitOf(const ByteStreamBuff& buffer) {
    return ClientCharacterManager::Instance()->GetClientCharacter(buffer.GetID());
}

// Collide target type of the map's walls: a bullet that collides with them blocks its cells.
constexpr int32_t kCollideMapMask = 10;

// Folds the row's collide types into one 32-bit set and tests the wall bit. Type 10 sets bit 10
// (1024). The unsigned cast and the remainder keep the shift within 0 to 31 whatever the table
// holds, so 42 lands on bit 10 as well. An empty list gives false.
bool CollidesWithMapMask(const BulletStatuData& row) {
    uint32_t bits = 0;
    for (int32_t type : row.lstCollideTarType) bits |= 1u << (static_cast<uint32_t>(type) % 32u);
    return (bits & (1u << kCollideMapMask)) != 0;
}

}  // namespace

bool BattleManager::IsDistanceSpeedBullet(uint32_t profession) {
    return profession == 3956 || profession == 3958 || profession == 3959 || profession == 3962;
}

void BattleManager::CallBack_BulletChangeInfo(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_BulletChangeInfo, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    CSnapShotBaseData base;
    CSnapShotBulletData data;
    // The buffer is read front to back, so the base record has to come before the bullet record;
    // swapped, both would take the wrong bytes.
    base.ReadFromByteStreamBuff(*buffer);
    data.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;
    // The id may belong to a unit of another class. That case is logged with the unit's type, and
    // the unit stays as it was.
    auto* bullet = dynamic_cast<ClientBullet*>(unit);
    if (bullet == nullptr) {
        Logger::LogError(
            "Saroq.BattleManager.CallBack_BulletChangeInfo error chatacter is not ClientBullet type:" +
            std::to_string(unit->GetCharType()));
        return;
    }
    bullet->SetScale(1);
    if (!bullet->HasPlayerProperty(PROPERTY_CLIENTADJUST))
        bullet->SetPosition(Vector3(base.PosX(), bullet->GetPosition().y, base.PosY()));
    // The row may be missing. The bullet still takes its new data and movement then, but plays no
    // status action and blocks no cells.
    const BulletStatuData* row =
        DataConfigManager::Instance()->GetConfigJsonData_dicBulletStatuData(data.m_uBulletStatuID);
    bullet->SetPlayerViewSight(data.ViewRange());
    bullet->ChangeBulletData(data.m_unBulletID);
    bullet->ChangeBulletInfo(data.m_uSide, base.MoveSpeed(), base.MoveSpeedDebuff());
    // The status's own action loops while the bullet flies.
    if (row != nullptr && !row->strStatusAction.empty())
        bullet->PlayAnimate(row->strStatusAction, true, true, 1.0f, 0.0f,
                            ClientCharacter::kAnimFlagNoRestart | ClientCharacter::kAnimFlagBlend, 0.0f,
                            false, 0);
    VGamePlayerMoveCtrl* ctrl = bullet->GetMoveCtrl();
    // Only both raw coordinates at zero mean that there is no target; (0, 500) is still a place to
    // fly to.
    const bool noTarget = data.m_uMoveTarPosX == 0 && data.m_uMoveTarPosY == 0;
    // A zero speed stops the bullet even when a target is given, since it could never arrive.
    if (noTarget || base.m_uMoveSpeed == 0 || ctrl == nullptr)
        bullet->StopMove();
    else
        ctrl->ChangeMoveTar(bullet, Vector3(data.MoveTarPosX(), 0, data.MoveTarPosY()), true);

    GameSceneManager* map = GameSceneManager::Instance();
    const uint32_t id = buffer->GetID();
    // Decided anew on each change, because a change can give the bullet another status row with
    // other collide types.
    if (row != nullptr && CollidesWithMapMask(*row)) {
        const Vector3& p = bullet->GetPosition();
        map->AddMapMaskBullet(id, Vector3(p.x, p.y, row->fCollideRange));
    } else {
        // Also reached when the row is missing or lists no wall type, so a mask added by an
        // earlier change does not outlive it.
        map->RemoveMapMaskBullet(id);
    }
}

void BattleManager::CallBack_BulletSyncPos(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_BulletSyncPos, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgBulletSyncPos msg;
    msg.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;
    // The message holds ground coordinates only: its Y becomes the world's z, and the height is
    // passed as 0.
    const Vector3 target(msg.fPosX, 0, msg.fPosY);
    if (auto* bullet = dynamic_cast<ClientBullet*>(unit)) {
        const Vector2 at = bullet->GetPos();
        // Straight ground distance still to cover. For the distance-speed bullets it gives the
        // speed d * 3 + 3: 10 away gives 33, and 0 away still gives 3. As the speed grows with the
        // gap, the time to close it stays below a third of the speed's time unit, however far the
        // bullet lags behind.
        const float d = std::hypot(msg.fPosX - at.x, msg.fPosY - at.y);
        // A negative speed keeps the bullet's speed.
        const float speed = IsDistanceSpeedBullet(bullet->GetProfession()) ? d * 3 + 3 : -1.0f;
        bullet->ChangeBulletInfo(bullet->GetSide(), speed, 100);
        if (VGamePlayerMoveCtrl* ctrl = bullet->GetMoveCtrl()) ctrl->ChangeMoveTar(bullet, target, false);
    } else if (unit->IsMonster() && unit->GetMonsterType() == eMonsterType_Bullet) {
        // Some bullets exist as monsters of the bullet type. They take their speed from their own
        // recalculation instead of the distance, then head for the same target. Any other unit
        // ignores the message.
        unit->UpdateMoveSpeed();
        if (VGamePlayerMoveCtrl* ctrl = unit->GetMoveCtrl()) ctrl->ChangeMoveTar(unit, target, false);
    }
}

void BattleManager::CallBack_BulletSyncDir(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_BulletSyncDir, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgBulletSyncDir msg;
    msg.ReadFromByteStreamBuff(*buffer);
    // There is no class check here: whatever unit has the id is turned, not just bullets.
    if (ClientCharacter* unit = UnitOf(*buffer)) unit->SetDir(msg.fDirX, msg.fDirY, true, false);
}

void BattleManager::CallBack_NotifyBulletExplode(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_NotifyBulletExplode, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    // A dynamic_cast of null gives null, so this one test covers both a missing unit and a unit
    // that is no bullet. The message's payload is not read.
    if (auto* bullet = dynamic_cast<ClientBullet*>(UnitOf(*buffer))) bullet->onMsgS2cBulletExplodeNotify();
}

void BattleManager::CallBack_OnMsgBulletUpdateCollectTarID(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_OnMsgBulletUpdateCollectTarID, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgBulletNotifyCollideCollectTarID msg;
    msg.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr || unit->IsErrorPlayer()) return;
    // stSize is already bounded by what was read.
    std::vector<uint32_t> ids(msg.uCollectTarID.begin(), msg.uCollectTarID.begin() + msg.stSize);
    // Hands over the first stSize ids only: with a size of 2, entries 0 and 1. A size of 0 passes
    // an empty list on instead of skipping the call.
    unit->UpdateCollideCollectTarID(msg.stType, ids);
}

void BattleManager::CallBack_SetMask(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_SetMask, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgSetMask msg;
    msg.ReadFromByteStreamBuff(*buffer);
    GameSceneManager* map = GameSceneManager::Instance();
    // Applied at once in every case; the cache below only adds a later repeat.
    map->ApplyMaskCache(&msg.info);
    // Applied again once the map's mask data is loaded.
    if (map->IfNeedCacheMask()) map->AddMaskCache(msg.info);
}

void BattleManager::CallBack_SetMaskEx(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_SetMaskEx, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgSetMaskEx msg;
    msg.ReadFromByteStreamBuff(*buffer);
    GameSceneManager* map = GameSceneManager::Instance();
    // The batch form of the message above: entries are applied in the order they were sent, and an
    // empty array changes nothing.
    for (const MaskInfo& info : msg.m_mask_array) map->ApplyMaskCache(&info);
}

void BattleManager::CallBack_GameOver(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_GameOver, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgAthGameOver msg;
    msg.ReadFromByteStreamBuff(*buffer);
    // The message names the destroyed unit by profession, not by unit id, so UnitOf cannot be used
    // here. Null means the client does not have that unit.
    ClientCharacter* unit = ClientCharacterManager::Instance()->GetClientByProfession(msg.uMonsterID);
    if (unit != nullptr) {
        // The destroyed unit stays in sight for the end of the game.
        unit->RemoveDynamicCull();
        unit->SetForceInView(true);
        unit->OnVisibleInCamera(true);
    }
    // Two controllers take part: this one flies, while the interface manager's own one works out
    // where to look. HasInstance is asked first, so a manager that is not there yields null.
    CameraController* camera = CameraController::Instance;
    CameraController* own = BattleCGameInterfaceManager::HasInstance()
                                ? BattleCGameInterfaceManager::Instance()->cameraController.get()
                                : nullptr;
    SceneObject* rig = BattleCGameInterfaceManager::cameraParentObj.get();
    // If one of the four is missing, only the flight is dropped; the scripts and the flag below
    // still get the game over.
    if (camera != nullptr && unit != nullptr && own != nullptr && rig != nullptr) {
        // The camera flies to the destroyed unit, taking longer the farther it is, then runs the
        // road of that unit's side.
        CameraController::set_isFocusFollow(false);
        const Vector3& p = unit->GetPosition();
        // The ground coordinates x and z go first and the height last.
        const Vector3 look = own->GetLookAtPos(p.x, p.z, p.y, static_cast<int>(msg.uSide));
        // One second plus 1.2 seconds for each 160 units of distance: 0 away takes 1 s, 160 takes
        // 2.2 s and 320 takes 3.4 s.
        const float seconds = (rig->transform()->position() - look).magnitude() / 160.0f * 1.2f + 1.0f;
        camera->SetTargetLookPos(look, seconds, unit->GetSide());
    }
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eGameOver, int32_t{6});
    // Raised after the scripts were told and whether or not the unit was found. It stays set until
    // ExitBattle clears it.
    IsGameOver.store(true);
}

}  // namespace Saroq
