// The commands that change a unit: placement, facing, side and speed, actions, looks and the
// settings shared by every unit. Each looks the unit up by id and forwards the script's arguments
// in order; an id no unit has does nothing.
#include <string>

#include "core/Logger.h"
#include "core/Tool.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "units/ClientBullet.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"

namespace Saroq {

namespace {

ClientCharacterManager* Registry() {
    // The manager is fetched anew for each command, and no unit pointer is kept between script
    // calls. Scripts name units by id, and the id is resolved at the moment of use.
    return ClientCharacterManager::Instance();
}

// Runs `apply` on the unit with that id; nothing when no unit has it.
template <class F>
void Command(uint32_t id, F&& apply) {
    // The function runs at once, before Command returns. That is why the lambdas below may capture
    // their caller's parameters by reference; if the work were ever queued, they would have to
    // capture by value. The unit arrives as a reference, so the lambdas need no null test.
    if (ClientCharacter* unit = Registry()->GetClientCharacter(id)) apply(*unit);
}

}  // namespace

void LuaCallCoreUtil::GetClientCharacter_SetPosition(uint32_t id, float x, float z, bool forceMove) {
    // The bool in third place selects the overload that takes ground coordinates x and z.
    // SetPositionXYZ passes three floats and gets the one with a height. Changing the type of
    // forceMove to a number could silently turn z into a height.
    Command(id, [&](ClientCharacter& u) { u.SetPosition(x, z, forceMove); });
}
void LuaCallCoreUtil::GetClientCharacter_SetPositionXYZ(uint32_t id, float x, float y, float z) {
    Command(id, [&](ClientCharacter& u) { u.SetPosition(x, y, z); });
}
void LuaCallCoreUtil::GetClientCharacter_SetCenterPosition(uint32_t id, float x, float y, float z) {
    Command(id, [&](ClientCharacter& u) { u.SetCenterPosition(x, y, z); });
}
void LuaCallCoreUtil::GetClientCharacter_SetDir(uint32_t id, float dirx, float dirz, bool immediately,
                                                bool isReverse) {
    Command(id, [&](ClientCharacter& u) { u.SetDir(dirx, dirz, immediately, isReverse); });
}
void LuaCallCoreUtil::ClientCharacter_SetServerDir(uint32_t id, int8_t dirX, int8_t dirY, bool immediately,
                                                   bool isReverse) {
    // The components are signed bytes, so each lies between -128 and 127, where SetDir takes
    // floats. They are forwarded without scaling, which leaves their interpretation to the unit.
    Command(id, [&](ClientCharacter& u) { u.SetServerDir(dirX, dirY, immediately, isReverse); });
}
void LuaCallCoreUtil::GetClientCharacter_TurnToPoint(uint32_t id, float x, float z, float fAngle,
                                                     bool bDirect, bool rotation) {
    // The angle and both flags are forwarded in this order. The two flags are adjacent bools, so
    // swapping them would compile without complaint.
    Command(id, [&](ClientCharacter& u) { u.TurnToPoint(x, z, fAngle, bDirect, rotation); });
}
void LuaCallCoreUtil::GetClientCharacter_SetDisableChangeDir(uint32_t id, bool disable) {
    Command(id, [&](ClientCharacter& u) { u.SetDisableChangeDir(disable); });
}
void LuaCallCoreUtil::GetClientCharacter_SetControlDir(uint32_t id, bool isdir) {
    Command(id, [&](ClientCharacter& u) { u.SetIsMoveDirControlModelDir(isdir); });
}
void LuaCallCoreUtil::GetClientCharacter_SetDirTarget(uint32_t characterId, uint32_t id) {
    Command(characterId, [&](ClientCharacter& u) {
        // characterId names the unit that is commanded and id the target. Only a ClientRole has
        // this operation, so for any other kind of unit the cast gives null and nothing happens.
        // The target id is not looked up here.
        if (auto* role = dynamic_cast<ClientRole*>(&u)) role->SetDirTarget(id);
    });
}
void LuaCallCoreUtil::GetClientCharacter_SetFollowCharacterID(uint32_t id, uint32_t followid) {
    // Only the commanded unit has to exist. followid is stored or used by the unit without a check
    // at this point.
    Command(id, [&](ClientCharacter& u) { u.SetFollowCharacterID(followid); });
}
void LuaCallCoreUtil::ClientCharacter_SetPlayerSide(uint32_t id, uint16_t side) {
    Command(id, [&](ClientCharacter& u) { u.SetPlayerSide(side); });
}
void LuaCallCoreUtil::Character_UpdateMoveSpeed(uint32_t characterId) {
    // No speed is passed; the unit is only told to update its own.
    Command(characterId, [](ClientCharacter& u) { u.UpdateMoveSpeed(); });
}
void LuaCallCoreUtil::Character_ChangeBulletInfo(uint32_t characterId, uint16_t side, float movespeed,
                                                 float movespeeddebuff) {
    Command(characterId, [&](ClientCharacter& u) {
        // Two conditions must hold: the unit reports itself as a bullet, and its object really is
        // a ClientBullet. The cast is needed to reach ChangeBulletInfo, and its null result covers
        // a unit that passes the first test but not the second.
        if (!u.IsBullet()) return;
        if (auto* bullet = dynamic_cast<ClientBullet*>(&u))
            bullet->ChangeBulletInfo(side, movespeed, movespeeddebuff);
    });
}

void LuaCallCoreUtil::GetClientCharacter_PlayAnimate(uint32_t id, const std::string& strActionName, bool loop,
                                                     int32_t bToggleIdle, float speed, float fDelayIdleTime,
                                                     uint32_t uFlag, float fStartPercent) {
    Command(id, [&](ClientCharacter& u) {
        // bToggleIdle stays an integer despite its prefix, so values other than 0 and 1 reach the
        // unit unchanged. PlayVoice and SetPlayerShadow, by contrast, reduce their integer flags
        // to true or false.
        u.PlayAnimate(strActionName, loop, static_cast<int>(bToggleIdle), speed, fDelayIdleTime, uFlag,
                      fStartPercent);
    });
}
void LuaCallCoreUtil::GetClientCharacter_SetCurrentAnimSpeed(uint32_t id, float speed, bool isforceZero) {
    Command(id, [&](ClientCharacter& u) { u.SetCurrentAnimSpeed(speed, isforceZero); });
}
void LuaCallCoreUtil::ClientCharacter_PlayIdleAction(uint32_t id, float speed) {
    Command(id, [&](ClientCharacter& u) { u.playIdleAction(speed); });
}
void LuaCallCoreUtil::ClientCharacter_SwitchRunAction(uint32_t id) {
    Command(id, [](ClientCharacter& u) { u.switchRunAction(); });
}
void LuaCallCoreUtil::ClientCharacter_SetRunStep(uint32_t id, float fRunStep) {
    Command(id, [&](ClientCharacter& u) { u.SetRunStep(fRunStep); });
}
void LuaCallCoreUtil::SetIdleActionName(uint32_t id, const std::string& name) {
    Command(id, [&](ClientCharacter& u) { u.SetIdleActionName(name); });
}
void LuaCallCoreUtil::SetRunActionName(uint32_t id, const std::string& name) {
    Command(id, [&](ClientCharacter& u) { u.SetRunActionName(name); });
}
void LuaCallCoreUtil::GetClientCharacter_SetEndAction(uint32_t id, const std::string& name) {
    Command(id, [&](ClientCharacter& u) { u.SetEndAction(name); });
}
void LuaCallCoreUtil::GetClientCharacter_SetStrLastAction(uint32_t id, const std::string& str) {
    // This writes the unit's field directly, with no method in between, so nothing else reacts to
    // the change here. GetClientCharacter_GetStrLastAction reads the same field back. An empty
    // string is stored like any other.
    Command(id, [&](ClientCharacter& u) { u.strLastAction = str; });
}
void LuaCallCoreUtil::ClientCharacter_SetNextSkillActionPlay(uint32_t id, bool value) {
    Command(id, [&](ClientCharacter& u) { u.SetNextSkillActionPlay(value); });
}
void LuaCallCoreUtil::GetClientCharacter_SetActionHitPoint(uint32_t id, const std::string& actionName,
                                                           int32_t HitPointFrame,
                                                           const std::string& soundPath) {
    Command(id, [&](ClientCharacter& u) {
        // Unlike the neighbouring commands, this one has a second condition: a unit that reports
        // IsErrorPlayer gets no hit point, and the script is not told.
        if (!u.IsErrorPlayer()) u.SetActionHitPoint(actionName, HitPointFrame, soundPath);
    });
}
void LuaCallCoreUtil::GetClientCharacter_DoSelfPhysics(uint32_t id, uint32_t uSkillID, uint32_t uSkillLevel,
                                                       float fTarX, float fTarY, float fStartPercent,
                                                       uint32_t uAssaultStatus) {
    Command(id, [&](ClientCharacter& u) {
        u.DoSelfPhysics(uSkillID, uSkillLevel, fTarX, fTarY, fStartPercent, uAssaultStatus);
    });
}
void LuaCallCoreUtil::GetClientCharacter_SetPrefireID(uint32_t id, uint32_t effect) {
    Command(id, [&](ClientCharacter& u) { u.SetPrefireID(effect); });
}
void LuaCallCoreUtil::GetClientCharacter_SetBeAttacking(uint32_t id, bool attack) {
    Command(id, [&](ClientCharacter& u) { u.SetBeAttacking(attack); });
}
void LuaCallCoreUtil::GetClientCharacter_PlayVoice(uint32_t id, const std::string& strEvent, int32_t bImme,
                                                   uint32_t uLevel, uint32_t uCD, float fPmin, float fPmax,
                                                   float fK) {
    // Only a positive bImme counts as true, so 1 gives true while 0 and -1 give false. The shadow
    // command below tests for non-zero instead, and there -1 counts as true.
    Command(id, [&](ClientCharacter& u) { u.PlayVoice(strEvent, bImme > 0, uLevel, uCD, fPmin, fPmax, fK); });
}
void LuaCallCoreUtil::GetClientCharacter_StatusSetModelHeight(uint32_t characterId, float addDis,
                                                              float time) {
    Command(characterId, [&](ClientCharacter& u) { u.StatusSetModelHeight(addDis, time); });
}
void LuaCallCoreUtil::GetClientCharacter_StatusSetModelHeight(ClientCharacter* character, float addDis,
                                                              float time) {
    // This overload is for callers that already hold the unit and skips the lookup. A null pointer
    // does nothing, just as an unknown id does in the overload above.
    if (character != nullptr) character->StatusSetModelHeight(addDis, time);
}
// The script passes a signed number, and the cast to unsigned keeps its bits. Opaque red is
// 0xFF0000FF, which arrives as -16776961: the top byte FF is the alpha and the lowest byte FF the
// red.
void LuaCallCoreUtil::GetClientCharacter_Tint(uint32_t characterId, int32_t color) {
    // The integer's bits are the packed colour 0xAABBGGRR, alpha included, as the effect colours
    // the scripts pack (SetEffectInstancSpecificColor) read it.
    Command(characterId,
            [color](ClientCharacter& u) { u.Tint(Tool::GetColor(static_cast<uint32_t>(color), true)); });
}
void LuaCallCoreUtil::GetClientCharacter_TintRecover(uint32_t characterId) {
    Command(characterId, [](ClientCharacter& u) { u.TintRecover(); });
}
void LuaCallCoreUtil::GetClientCharacter_SetTransparent(uint32_t id, float fTransparent) {
    Command(id, [&](ClientCharacter& u) { u.SetTransparent(fTransparent); });
}
void LuaCallCoreUtil::GetClientCharacter_SetOutLineWith(uint32_t id, float width) {
    // The lookup is written out instead of using Command because an unknown id is logged here, and
    // Command stays silent. SetPlayerShadow follows the same pattern.
    ClientCharacter* unit = Registry()->GetClientCharacter(id);
    if (unit == nullptr) {
        Logger::Log("GetClientCharacter_SetOutLineWith params is null");
        return;
    }
    unit->SetOutLineWith(width);
}
void LuaCallCoreUtil::ClientCharacterManager_SetOutLineWith(float width) {
    // Takes no id: the width goes to the manager, which applies it to the players. There is no
    // unknown-unit case and so nothing to log.
    Registry()->SetAllPlayerOutline(width);
}
void LuaCallCoreUtil::GetClientCharacter_SetPlayerShadow(uint32_t id, int32_t bOpenShadow) {
    ClientCharacter* unit = Registry()->GetClientCharacter(id);
    if (unit == nullptr) {
        Logger::Log("GetClientCharacter_SetPlayerShadow params is null");
        return;
    }
    // Any non-zero value opens the shadow, negative ones included.
    unit->SetOpenShadow(bOpenShadow != 0);
}
void LuaCallCoreUtil::ClientCharacterManager_SetPlayerShadow(int32_t bOpenShadow) {
    // The integer is handed on as it is, while the command for a single unit first turns it into a
    // bool. The manager therefore receives the script's exact value.
    Registry()->SetAllPlayerShadow(bOpenShadow);
}
void LuaCallCoreUtil::GetClientCharacter_CreateSoul(uint32_t id, const std::string& path, uint32_t heroID,
                                                    uint32_t skinID, float alpha) {
    Command(id, [&](ClientCharacter& u) { u.CreateSoul(path, heroID, skinID, alpha); });
}
void LuaCallCoreUtil::GetClientCharacter_DestorySouls(uint32_t id) {
    Command(id, [](ClientCharacter& u) { u.DestorySouls(); });
}
void LuaCallCoreUtil::GetClientCharacter_SetModelPath(uint32_t id, const std::string& path) {
    Command(id, [&](ClientCharacter& u) { u.SetModelPath(path); });
}
void LuaCallCoreUtil::GetClientCharacter_SetAppearance(uint32_t id, uint32_t skinid) {
    Command(id, [&](ClientCharacter& u) { u.SetAppearance(skinid); });
}
void LuaCallCoreUtil::GetClientCharacter_TogglePlayerProperty(uint32_t id, uint32_t type, bool value) {
    // type is a property code and value the state wanted for it, so despite the name the caller
    // says which state it wants.
    Command(id, [&](ClientCharacter& u) { u.TogglePlayerProperty(type, value); });
}
void LuaCallCoreUtil::SetSecondSkinIndex(uint32_t value) {
    // This is a static call on the class, so the value is shared and no unit is looked up. The rim
    // colour below works the same way.
    ClientCharacter::SetSecondSkinIndex(value);
}
void LuaCallCoreUtil::SetRimColor(float r, float g, float b, float a) {
    ClientCharacter::SetRimColor(r, g, b, a);
}
void LuaCallCoreUtil::CC_DeleteSomeClientCharacter() {
    // The manager decides which units go. A unit pointer obtained before this call may no longer
    // be valid afterwards, so look the unit up again by its id.
    Registry()->DeleteSomeClientCharacter();
}

}  // namespace Saroq
