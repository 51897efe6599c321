// The sight and life handlers: units entering and leaving the main role's sight, their view
// values, deaths, grass and the server's virtual view points.
#include <string>

#include "lua/LuaObject.h"

#include "battle/BattleManager.h"
#include "battle/CameraController.h"
#include "battle/GameSceneManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "engine/SceneObject.h"
#include "net/ByteStreamBuff.h"
#include "net/CSnapShotRecords.h"
#include "net/CharacterManager.h"
#include "net/MsgBattleRecords.h"
#include "net/MsgMoveRecords.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientPet.h"
#include "units/PlayerStatusMgr.h"
#include "units/UnitRef.h"

namespace Saroq {

namespace {

// Looks the unit up by the buffer's id; null when the client does not have it, which is an
// ordinary case for messages about units out of sight.
ClientCharacter* UnitOf(const ByteStreamBuff& buffer) {
    return ClientCharacterManager::Instance()->GetClientCharacter(buffer.GetID());
}

// Path type of a bullet status row; a missing row counts as a plain straight flight (1).
int32_t PathTypeOf(uint32_t bulletStatusID) {
    const BulletStatuData* row =
        DataConfigManager::Instance()->GetConfigJsonData_dicBulletStatuData(static_cast<int>(bulletStatusID));
    return row ? row->nPathType : 1;
}

// The main role is dereferenced at once, so callers need it to exist already.
uint32_t MainRoleID() {
    return ClientCharacterManager::Instance()->GetMainRole()->ID();
}

constexpr uint32_t kPlaneBulletStatus = 4802;
constexpr uint32_t kHookBullet = 2963;
constexpr int32_t kHookTraceStatus = 12975;
const char* const kHookTraceDir = "GameResources/prefabs/effect/skill/107_sanli/s03_gouzhua/trace/";
const char* const kHookTraceName = "tx_107_s03_3_04";

// Ground coordinate in hundredths, truncated toward zero to 16 bits as the move list carries it.
int16_t ToWire(float v) {
    // 12.345 becomes 1234 and -1.239 becomes -123. Sixteen bits hold -327.68 to 327.67, so
    // coordinates passed here must stay within that range to keep their value.
    return static_cast<int16_t>(static_cast<int32_t>(v * 100.0f));
}

}  // namespace

void BattleManager::RestoreStatuses(ClientCharacter& unit, const CSnapShotBufferData& buffers) {
    // A unit without a status manager simply gets no statuses.
    if (PlayerStatusMgr* mgr = unit.GetStatusMgr()) mgr->AddSnapshotStatuses(buffers);
}

void BattleManager::CallBack_PlayerEnterMySight(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_PlayerEnterMySight, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    CSnapShotBaseData base;
    CSnapShotPlayerData player;
    CSnapShotEquipData equip;
    CSnapShotBufferData buffers;
    CSnapShotPlayerSkillData skill;
    // The five records lie one after another in the buffer, so they must be read in this order and
    // in full, before any is used.
    base.ReadFromByteStreamBuff(*buffer);
    player.ReadFromByteStreamBuff(*buffer);
    equip.ReadFromByteStreamBuff(*buffer, false);
    buffers.ReadFromByteStreamBuff(*buffer);
    skill.ReadFromByteStreamBuff(*buffer);

    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    const uint32_t id = buffer->GetID();
    ClientPlayer* created = registry->GetOrCreateClientPlayer(id, base, player, equip, buffers, skill);
    // A refreshed unit may still carry the grass property from its last time in sight. It starts
    // outside grass, and CallBack_HeroInOrOutGrass sets the property again when the server says
    // so.
    if (created) created->TogglePlayerProperty(PROPERTY_INGRASS, false);
    // Looked up again by id because the id may belong to a unit of another class: then created is
    // null, yet the unit still gets the entry event.
    ClientCharacter* unit = registry->GetClientCharacter(id);
    if (unit == nullptr) return;
    unit->GetLuaParam(static_cast<int>(eGameLUAInteractionType::ePlayerEnterMySight));
    // A unit of another class keeps its own statuses.
    if (created) RestoreStatuses(*created, buffers);
}

void BattleManager::CallBack_NpcEnterMySight(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_NpcEnterMySight, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    const uint32_t id = buffer->GetID();
    CSnapShotBaseData base;
    CSnapShotMonsterData monster;
    CSnapShotBulletData bullet;
    CSnapShotBufferData buffers;
    base.ReadFromByteStreamBuff(*buffer);
    // The base record's type tells which records follow. For a type that is neither monster nor
    // bullet nothing more is read or created, and only a unit already known under the id goes on
    // to the entry event.
    const bool isMonster = base.CheckType(eCharType_Monster);
    bool operate = false;
    bool follow = false;
    if (isMonster) {
        monster.ReadFromByteStreamBuff(*buffer);
        buffers.ReadFromByteStreamBuff(*buffer);
        registry->GetOrCreateClientMonster(id, base, monster, buffers);
    } else if (base.CheckType(eCharType_Bullet)) {
        bullet.ReadFromByteStreamBuff(*buffer);
        registry->GetOrCreateClientBullet(id, base, bullet);
        const int32_t pathType = PathTypeOf(bullet.m_uBulletStatuID);
        // Steering and following concern the main role's own bullets only; another unit's bullet
        // is created and announced, but the camera and controls stay where they are.
        const bool mine = bullet.m_uMasterID == MainRoleID();
        // Path types 7 and 8 are both steered and followed, the plane and path type 9 only
        // followed. An own bullet of type 7 thus sends its id as the follow target and then its id
        // with 1 as the operated bullet.
        if ((pathType == 7 || pathType == 8) && mine) {
            operate = follow = true;
        } else if (bullet.m_uBulletStatuID == kPlaneBulletStatus && mine) {
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eOnPlaneEnterWorld, id);
            // The plane's view: twice the default camera height, reached over 100 ms.
            if (CameraController* camera = CameraController::Instance) camera->SetHeight(2, 100);
            follow = true;
        } else if (pathType == 9 && mine) {
            follow = true;
        }
    }
    // Fetched after creation, since a first entry has no unit before that point.
    ClientCharacter* unit = registry->GetClientCharacter(id);
    if (unit == nullptr) return;
    unit->GetLuaParam(static_cast<int>(eGameLUAInteractionType::ePlayerEnterMySight));
    // Follow and operate go out after the entry event above, so the unit has been announced before
    // the scripts get its id for these.
    if (follow) CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eSetFollowForceID, id);
    if (operate)
        CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eSetOperateBullet, id, int32_t{1});
    // Only the monster branch reads a status record; for a bullet the record would still be empty.
    if (isMonster) RestoreStatuses(*unit, buffers);
}

void BattleManager::CallBack_ExitMySight(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_ExitMySight, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;
    const uint32_t id = buffer->GetID();
    // Applies to units that leave sight alive; one with no HP left goes without it. It has to be
    // set before the unit is deleted below.
    if (unit->GetAttribute(CharAttr_HP) > 0) unit->EnablePlayerProperty(PROPERTY_CLONE_PLAYER_SHOW);
    if (unit->IsBullet()) {
        const uint32_t roleID = MainRoleID();
        const uint32_t master = unit->GetMasterID();
        // Keyed by the bullet id (the profession), not the bullet status id of the entry.
        const uint32_t profession = unit->GetProfession();
        const int32_t pathType = PathTypeOf(profession);
        if ((profession == kPlaneBulletStatus || pathType == 7 || pathType == 8) && master == roleID) {
            // Undoes what CallBack_NpcEnterMySight sent for an own bullet: id 0 and state 0
            // replace the bullet's id and 1, and the follow target goes back to the main role.
            // Without this the scripts would keep the id of a deleted unit.
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eSetOperateBullet, int32_t{0},
                                                int32_t{0});
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eSetFollowForceID, roleID);
        } else if (pathType == 9 && master == roleID) {
            // Path type 9 was only followed on entry, so only the follow target is given back.
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eSetFollowForceID, roleID);
        }
        // Not limited to the main role: the trace is flown for the hook of any master the client
        // has. It reads the bullet's position, so it must run before the bullet is deleted.
        if (profession == kHookBullet)
            if (ClientCharacter* owner = registry->GetClientCharacter(master)) FlyHookTrace(*unit, *owner);
    }
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::ePlayerExitMySight, id);
    // Last, because everything above still uses the unit; the pointer must not be touched after
    // this.
    registry->DeleteClientCharacter(unit);
}

// Builds a client-side pet at the bullet's place, gives it a move list with one target, and lets
// the move-end callback delete it. The server does not send this unit, so its id, path and end are
// all made here.
void BattleManager::FlyHookTrace(ClientCharacter& bullet, ClientCharacter& master) {
    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    // Looks for a free id, starting just past the number of units. With 5 units it tries 6, then 7
    // if 6 is taken. Testing each one matters because server ids need not be consecutive, and a
    // used id would return an existing unit instead of a new pet.
    uint32_t petID = static_cast<uint32_t>(registry->clientcharacters().size()) + 1;
    while (registry->GetClientCharacter(petID) != nullptr) ++petID;
    auto* pet = dynamic_cast<ClientPet*>(registry->GetOrCreateClientCharacter(petID, eCharType_Pet));
    if (pet == nullptr) return;

    const uint32_t skin = master.GetAppearance();
    // Skin 0 uses the plain name, other skins a suffix: skin 2 gives tx_107_s03_3_04_skin2, with
    // the folder and .prefab added below.
    const std::string name = skin == 0 ? std::string(kHookTraceName)
                                       : std::string(kHookTraceName) + "_skin" + std::to_string(skin);
    pet->SetMasterID(master.ID());
    // Four times the master's speed: a master moving at 5 gives a trace moving at 20.
    pet->SetFinalMoveSpeed(master.GetFinalMoveSpeed() * 4);
    pet->SetPetPath(std::string(kHookTraceDir) + name + ".prefab");
    pet->SetPosition(bullet.GetPosition());

    // The move is put into the same record the server uses for move lists, so the pet's move
    // controller needs no special case. Ground x and z fill the record's x and y.
    MsgNotifyPlayerMoveList list;
    list.vPos.x = ToWire(bullet.GetPositionX());
    list.vPos.y = ToWire(bullet.GetPositionZ());
    list.uMoveTime = CharacterManager::Instance()->GetServerTimeByClientTime();
    // The size must match the targets filled in: just entry 0, the place where the master stands
    // now. The master moving on later does not bend the path.
    list.stSize = 1;
    list.kTargetPos[0].x = ToWire(master.GetPositionX());
    list.kTargetPos[0].y = ToWire(master.GetPositionZ());
    if (VGamePlayerMoveCtrl* ctrl = pet->GetMoveCtrl()) ctrl->Push_MoveList(pet, list);
    // The trace ends where it meets its master; the pet may have gone with a battle exit first.
    pet->SetMoveEndCallBack([ref = UnitRef(pet)] {
        if (ClientCharacter* p = ref.get()) ClientCharacterManager::Instance()->DeleteClientCharacter(p);
    });
    pet->EnablePlayerProperty(PROPERTY_ENABLE_SHADOW);
    // The trace's own status, as if the master had put it on the pet.
    master.FakeStatus(master.ID(), petID, kHookTraceStatus, 1);
}

void BattleManager::CallBack_DisplayPlayer(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_DisplayPlayer, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgDisplayPlayerView msg;
    msg.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    // Only players react; a missing unit or one of another kind is left alone.
    if (unit != nullptr && unit->IsPlayer()) unit->SetIsInView(msg.bDisplay);
}

void BattleManager::CallBack_ViewLengthChange(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_ViewLengthChange, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgViewRangeChanged msg;
    msg.ReadFromByteStreamBuff(*buffer);
    if (ClientCharacter* unit = UnitOf(*buffer)) unit->SetPlayerViewSight(msg.fViewRange);
}

void BattleManager::CallBack_ViewBlockChange(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_ViewBlockChange, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgViewIgnoreShelterChanged msg;
    msg.ReadFromByteStreamBuff(*buffer);
    if (ClientCharacter* unit = UnitOf(*buffer))
        unit->TogglePlayerProperty(PROPERTY_ISVIEWIGNORESHELTER, msg.bViewIgnoreShelter);
}

void BattleManager::CallBack_SawSomeoneDead(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_SawSomeoneDead, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgSawSomeoneDead msg;
    msg.ReadFromByteStreamBuff(*buffer);
    ClientCharacter* unit = UnitOf(*buffer);
    if (unit == nullptr) return;
    // With a die animation DoDead does all the work, and the return keeps the model from being
    // sunk while it plays.
    if (msg.bHaveDieAni) {
        unit->DoDead();
        return;
    }
    // Without a die animation the model sinks out of sight; only the main role also dies here.
    unit->SetDeadZOffset(-1000);
    if (unit->IsRole()) {
        unit->DoDead();
        // Cleared on this path only; the animated death above returns before it.
        unit->isReconnect = false;
    }
}

void BattleManager::CallBack_AddVirtualView(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_AddVirtualView, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgStageAddVVObj msg;
    msg.ReadFromByteStreamBuff(*buffer);
    // The scene manager takes Y before X, here and in the update below: a point at x 10, y 20 is
    // passed as 20, 10. The last argument has the opposite sense of the message's flag, so a view
    // that ignores shelter passes false.
    GameSceneManager::Instance()->CreateViewInstance(msg.uID, msg.fPosY, msg.fPosX, msg.fRange,
                                                     !msg.bIgnoreShleter);
}

void BattleManager::CallBack_UpdateVirtualView(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_UpdateVirtualView, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgStageUpdateVVObj msg;
    msg.ReadFromByteStreamBuff(*buffer);
    // Only the position is passed on; range and shelter handling are given when the view is added.
    GameSceneManager::Instance()->UpdateViewInstance(msg.uID, msg.fPosY, msg.fPosX);
}

void BattleManager::CallBack_DelVirtualView(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_DelVirtualView, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    MsgStageDeleteVVObj msg;
    msg.ReadFromByteStreamBuff(*buffer);
    GameSceneManager::Instance()->DeleteViewInstance(msg.uID);
}

void BattleManager::CallBack_HeroInOrOutGrass(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_HeroInOrOutGrass, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    ClientCharacter* unit = UnitOf(*buffer);
    // The payload is a single bool, read directly without a message record.
    const bool inGrass = buffer->Read_Bool();
    if (unit != nullptr) unit->TogglePlayerProperty(PROPERTY_INGRASS, inGrass);
}

void BattleManager::CallBack_MonsterMiniMapState(ByteStreamBuff* buffer) {
    PATCH_SLOT(kCallBack_MonsterMiniMapState, buffer ? buffer->globalID : 0u);
    if (buffer == nullptr) return;
    // One byte, so at most 255 entries; a count of 0 reads nothing further.
    const uint8_t count = buffer->Read_Byte();
    for (uint8_t i = 0; i < count; ++i) {
        // All eight reads are needed, though their values are dropped: they move the buffer to the
        // start of the next entry.
        buffer->Read_uInt();
        buffer->Read_FloatKorX();
        buffer->Read_FloatKorX();
        buffer->Read_Bool();
        buffer->Read_uInt();
        buffer->Read_Byte();
        buffer->Read_FloatKorX();
        buffer->Read_FloatKorX();
    }
}

}  // namespace Saroq
