// Unit lookup and the read-only queries of a unit: kind, side, identity values, attributes,
// position and facing, model size. An id no unit has answers the default result, unlogged.
#include <stdexcept>
#include <string>

#include "battle/VGamePlayerMoveCtrl.h"
#include "lua_api/LuaCallCoreUtil.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"
#include "units/PlayerStatusMgr.h"

namespace Saroq {

namespace {

ClientCharacter* Find(uint32_t id) {
    // An unknown id comes back as null, and it is up to the caller to turn that into a default.
    // Query does so for most of the reads below.
    return ClientCharacterManager::Instance()->GetClientCharacter(id);
}

// The answer of `read` for the unit with that id, or the default when no unit has it.
template <class R, class F>
R Query(uint32_t id, R fallback, F&& read) {
    // The function runs only when the unit exists, and its result is converted to R so that both
    // branches have one type. Callers spell R out, because from a fallback such as 0 or "" the
    // compiler would deduce int or a character pointer instead of the type wanted.
    ClientCharacter* unit = Find(id);
    return unit != nullptr ? static_cast<R>(read(*unit)) : fallback;
}

}  // namespace

ClientCharacter* LuaCallCoreUtil::GetClientCharacter(uint32_t id) {
    // The script receives the pointer itself, so it has to test for null. Units can be removed by
    // the manager, which makes the id the better thing to hold on to.
    return Find(id);
}
ClientCharacter* LuaCallCoreUtil::GetClientCharacterByMasterId(uint32_t id) {
    // The id given here is that of the master, not of the unit returned.
    return ClientCharacterManager::Instance()->GetClientCharacterByMasterId(id);
}
ClientCharacter* LuaCallCoreUtil::GetRayCastCharacter(const Ray& ray) {
    return ClientCharacterManager::Instance()->GetRayCastCharacter(ray);
}
std::vector<ClientCharacter*> LuaCallCoreUtil::GetInMyViewCharacters() {
    std::vector<ClientCharacter*> units;
    // The manager holds references that may no longer lead to a unit. Those are skipped, so five
    // references with two gone give a list of three, in the manager's order and without null
    // entries.
    for (const UnitRef& ref : ClientCharacterManager::Instance()->GetInMyViewCharacters())
        if (ClientCharacter* unit = ref.get()) units.push_back(unit);
    return units;
}
uint32_t LuaCallCoreUtil::GetClientCharacter_ID(const ClientCharacter* character) {
    // A null pointer answers 0, so 0 should be read as "no unit".
    return character != nullptr ? character->ID() : 0;
}
bool LuaCallCoreUtil::GetClientCharacter_IsRole(uint32_t id) {
    // The id is compared with that of the main role and is not looked up itself. The main role
    // must already exist, since its ID is read without a test.
    return id == ClientCharacterManager::Instance()->GetMainRole()->ID();
}

bool LuaCallCoreUtil::GetClientCharacter_CheckServerCharType(uint32_t id, int32_t type) {
    // The answer comes from the unit's own kind tests, not from comparing type with GetCharType.
    // Type 64, for instance, asks IsPlayer. The value 10, which is 2 + 8, matches no case and
    // gives false even for a bullet, and so do the unlisted bits 4 and 32.
    ClientCharacter* unit = Find(id);
    if (unit == nullptr) return false;
    // One kind bit per code: a combination of bits is no code and answers false.
    switch (type) {
        case 2:
            return unit->IsNpc();
        case 8:
            return unit->IsBullet();
        case 16:
            return unit->IsMonster();
        case 64:
            return unit->IsPlayer();
        case 128:
            return unit->IsPet();
        case 512:
            return unit->IsSummonMonster();
        case 4096:
            return unit->IsAIPlayer();
        case 8192:
            return unit->IsTower();
        default:
            return false;
    }
}

uint16_t LuaCallCoreUtil::GetClientCharacter_GetCharType(uint32_t id) {
    return Query<uint16_t>(id, 0, [](ClientCharacter& u) { return u.GetCharType(); });
}
uint32_t LuaCallCoreUtil::GetClientCharacter_GetSide(uint32_t id) {
    return Query<uint32_t>(id, 0, [](ClientCharacter& u) { return u.GetSide(); });
}
uint32_t LuaCallCoreUtil::GetClientCharacter_GetMasterID(uint32_t id) {
    return Query<uint32_t>(id, 0, [](ClientCharacter& u) { return u.GetMasterID(); });
}
uint32_t LuaCallCoreUtil::GetClientCharacter_GetProfession(uint32_t id) {
    return Query<uint32_t>(id, 0, [](ClientCharacter& u) { return u.GetProfession(); });
}
uint32_t LuaCallCoreUtil::GetClientCharacter_GetPlayerProfession(uint32_t id) {
    return Query<uint32_t>(id, 0, [](ClientCharacter& u) { return u.GetPlayerProfession(); });
}
uint32_t LuaCallCoreUtil::GetClientCharacter_GetAppearance(uint32_t id) {
    return Query<uint32_t>(id, 0, [](ClientCharacter& u) { return u.GetAppearance(); });
}
int32_t LuaCallCoreUtil::GetClientCharacter_GetMonsterType(uint32_t id) {
    return Query<int32_t>(id, 0, [](ClientCharacter& u) { return u.GetMonsterType(); });
}
std::string LuaCallCoreUtil::GetClientCharacter_GetName(uint32_t id) {
    return Query<std::string>(id, "", [](ClientCharacter& u) { return u.GetName(); });
}
std::string LuaCallCoreUtil::GetClientCharacter_GetModelPath(uint32_t id) {
    return Query<std::string>(id, "", [](ClientCharacter& u) { return u.GetModelPath(); });
}
int32_t LuaCallCoreUtil::GetClientCharacter_GetHeroLevel(uint32_t id) {
    // The hero level is only read when the unit has a status manager. A result of 0 can therefore
    // mean an unknown unit or one without that manager, as well as a level of 0.
    return Query<int32_t>(
        id, 0, [](ClientCharacter& u) { return u.GetStatusMgr() != nullptr ? u.GetHeroLevel() : 0; });
}
float LuaCallCoreUtil::GetClientCharacter_GetAttribute(uint32_t id, int32_t type) {
    return Query<float>(id, 0.0f, [type](ClientCharacter& u) { return u.GetAttribute(type); });
}
bool LuaCallCoreUtil::GetClientCharacter_HasPlayerProperty(uint32_t id, uint32_t type) {
    return Query<bool>(id, false, [type](ClientCharacter& u) { return u.HasPlayerProperty(type); });
}

bool LuaCallCoreUtil::GetClientCharacter_IsDead(uint32_t id) {
    // An id that no unit has answers false, so a unit that has been removed is not reported as
    // dead. A caller that cares about the difference must check separately that the unit exists.
    return Query<bool>(id, false, [](ClientCharacter& u) { return u.IsDead(); });
}
bool LuaCallCoreUtil::GetClientCharacter_IsInView(uint32_t id) {
    return Query<bool>(id, false, [](ClientCharacter& u) { return u.IsInView(); });
}
bool LuaCallCoreUtil::GetClientCharacter_IsMoving(uint32_t id) {
    return Query<bool>(id, false, [](ClientCharacter& u) { return u.IsMoving(); });
}
bool LuaCallCoreUtil::GetClientCharacter_IsAssaultMoving(uint32_t id) {
    return Query<bool>(id, false, [id](ClientCharacter& u) {
        VGamePlayerMoveCtrl* ctrl = u.GetMoveCtrl();
        // The two absences are treated differently: an unknown unit answers false, but an existing
        // unit without a path follower throws. The id is captured only to name the unit in that
        // message.
        if (ctrl == nullptr)
            throw std::runtime_error("GetClientCharacter_IsAssaultMoving: unit " + std::to_string(id) +
                                     " has no path follower");
        return ctrl->IsAssaultMoving();
    });
}
float LuaCallCoreUtil::GetClientCharacter_GetAssaultDist(uint32_t id) {
    return Query<float>(id, 0.0f, [](ClientCharacter& u) { return u.GetAssaultDist(); });
}
float LuaCallCoreUtil::GetClientCharacter_GetAttackRange(uint32_t characterId) {
    return Query<float>(characterId, 0.0f, [](ClientCharacter& u) { return u.fAttackRange(); });
}
int32_t LuaCallCoreUtil::GetClientCharacter_GetAttComAnimRule(uint32_t id) {
    return Query<int32_t>(id, 0, [](ClientCharacter& u) { return u.GetAttComAnimRule(); });
}

Vector3 LuaCallCoreUtil::GetClientCharacter_GetPosition(uint32_t id) {
    // An unknown id answers the origin, which cannot be told apart from a unit standing at 0, 0,
    // 0.
    return Query<Vector3>(id, Vector3::zero(), [](ClientCharacter& u) { return u.GetPosition(); });
}
Vector3 LuaCallCoreUtil::GetClientCharacter_GetPosition(const ClientCharacter* character) {
    return character != nullptr ? character->GetPosition() : Vector3::zero();
}
void LuaCallCoreUtil::GetClientCharacter_GetPosition_xyz(uint32_t id, float& x, float& y, float& z) {
    // The vector is fetched once and then split, so the three numbers belong to the same reading.
    // They are written in every case; an unknown id gives three zeros.
    const Vector3 p = GetClientCharacter_GetPosition(id);
    x = p.x;
    y = p.y;
    z = p.z;
}
Vector3 LuaCallCoreUtil::GetClientCharacter_GetHeadPos(uint32_t id) {
    return Query<Vector3>(id, Vector3::zero(), [](ClientCharacter& u) { return u.GetHeadPos(); });
}
float LuaCallCoreUtil::GetClientCharacter_GetDirAngle(uint32_t id) {
    return Query<float>(id, 0.0f, [](ClientCharacter& u) { return u.GetDirAngle(); });
}
void LuaCallCoreUtil::GetClientCharacter_GetDir_xy(uint32_t id, float& x, float& y) {
    // The outputs are cleared first so that an unknown id leaves 0, 0 and not whatever the
    // caller's variables held.
    x = 0;
    y = 0;
    ClientCharacter* unit = Find(id);
    if (unit == nullptr) return;
    // The ground direction: the script's y is the world z.
    x = unit->GetDir().x;
    // A direction of (0.6, 0, 0.8) gives x = 0.6 and y = 0.8. In GetPosition_xyz, by contrast, y
    // is the vector's own y, so the two results must not be mixed component by component.
    y = unit->GetDir().z;
}
float LuaCallCoreUtil::GetClientCharacter_GetModelHight(uint32_t id) {
    return Query<float>(id, 0.0f, [](ClientCharacter& u) { return u.GetModelHight(); });
}
float LuaCallCoreUtil::GetClientCharacter_GetModelWight(uint32_t id) {
    return Query<float>(id, 0.0f, [](ClientCharacter& u) { return u.GetModelWight(); });
}
std::string LuaCallCoreUtil::GetClientCharacter_GetStrLastAction(uint32_t id) {
    // Answers the stored field, which GetClientCharacter_SetStrLastAction can overwrite. The
    // string is copied out, so later changes to the unit do not affect it.
    return Query<std::string>(id, "", [](ClientCharacter& u) { return u.strLastAction; });
}
std::string LuaCallCoreUtil::GetClientCharacter_GetstrLastActionName(uint32_t id) {
    // Despite the similar name, this does not read strLastAction but asks the unit for its current
    // animation. The two answers can differ.
    return Query<std::string>(id, "", [](ClientCharacter& u) { return u.GetCurrentAnimate(); });
}
std::string LuaCallCoreUtil::GetClientCharacter_GetIdleActionName(uint32_t id) {
    return Query<std::string>(id, "", [](ClientCharacter& u) { return u.GetIdleActionName(); });
}
int32_t LuaCallCoreUtil::GetClientCharacter_GetAnimateTimes(uint32_t id, const std::string& name) {
    // The name is captured by reference, which works because Query calls the function before it
    // returns.
    return Query<int32_t>(id, 0, [&name](ClientCharacter& u) { return u.GetAnimateTimes(name); });
}
std::unique_ptr<CVornManager::AniSquene> LuaCallCoreUtil::GetClientCharacter_GetAniSquene(
    uint32_t id, const std::string& name) {
    ClientCharacter* unit = Find(id);
    if (unit == nullptr) return nullptr;
    const CVornManager::AniSquene* action = unit->GetAniSquene(name);
    // The caller gets its own copy, so it can keep or change the result without altering the
    // unit's entry. Null stands for both an unknown unit and a name the unit has no entry for.
    return action != nullptr ? std::make_unique<CVornManager::AniSquene>(*action) : nullptr;
}
float LuaCallCoreUtil::GetClientCharacter_Player_CaluAttackSpeed(uint32_t id, uint32_t targetid) {
    // The first id is the unit that is asked, and targetid is passed to it as a bare number. Only
    // the first one is looked up here.
    return Query<float>(id, 0.0f,
                        [targetid](ClientCharacter& u) { return u.Player_CaluAttackSpeed(targetid); });
}
bool LuaCallCoreUtil::ClientCharacter_getIsAttacking(uint32_t id) {
    return Query<bool>(id, false, [](ClientCharacter& u) {
        CSkillPreFireCtrl* prefire = u.GetPreFire();
        // A unit without this controller counts as not attacking. That differs from
        // GetClientCharacter_IsAssaultMoving, which throws when its controller is missing.
        return prefire != nullptr && prefire->getIsAttacking();
    });
}
uint32_t LuaCallCoreUtil::GetClientCharacter_GetPrefireID(uint32_t id) {
    return Query<uint32_t>(id, 0, [](ClientCharacter& u) { return u.GetPrefireID(); });
}

}  // namespace Saroq
