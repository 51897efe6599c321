// The script bindings of the unit registry and of the unit kinds.
#include "units/ClientCharacterManagerBindings.h"

#include <set>
#include <vector>

#include "effects/EffectBase.h"
#include "engine/SceneObject.h"
#include "lua/LuaClass.h"
#include "lua/LuaEngineTypes.h"
#include "lua/LuaEnv.h"
#include "units/ClientBullet.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientMonster.h"
#include "units/ClientPet.h"
#include "units/ClientPlayer.h"
#include "units/ClientRole.h"
#include "units/ClientTower.h"

namespace ClientCharacterManagerBindings {

namespace {

using M = ClientCharacterManager;

// The live units of a list, in order.
std::vector<ClientCharacter*> Units(const std::vector<UnitRef>& list) {
    // Turns the registry's guarded entries into plain pointers that scripts can take. An entry
    // whose unit went back to its pool reads as null and is dropped, so the result can be shorter
    // than the list: three entries with the middle unit gone give two pointers, and positions no
    // longer match those in the list.
    std::vector<ClientCharacter*> out;
    out.reserve(list.size());
    // The test on get() is what keeps a pooled record that now serves a new unit from showing up
    // under the old entry.
    for (const UnitRef& r : list)
        if (ClientCharacter* u = r.get()) out.push_back(u);
    // The result is a separate vector, so a script that deletes units while walking it does not
    // disturb the registry's own lists. Its pointers no longer carry the pool use, so it is meant
    // for use at once, not for keeping across frames.
    return out;
}

void BindRegistry(LuaEnv& env) {
    // Lambdas stand where a member can't be bound as it is. The one for GetCharactersBySide
    // returns by value, so the script gets a copy and the next call, which refills the shared
    // scratch list, leaves an earlier result intact. DeleteClientCharacter is overloaded, so each
    // lambda names one form, by unit or by id. The plain fields, such as nOutLineWith, are written
    // directly: setting one does not run SetAllPlayerOutline.
    LuaClass<M>(env, "ClientCharacterManager")
        .Static("Instance", &M::Instance)
        .Static("GetInstance", &M::GetInstance)
        .Method("GetClientCharacter", &M::GetClientCharacter)
        .Method("GetClientCharacterByMasterId", &M::GetClientCharacterByMasterId)
        .Method("GetClientByProfession", &M::GetClientByProfession)
        .Method("GetCharactersBySide", [](M& m, uint16_t side) { return m.GetCharactersBySide(side); })
        .Method("GetInMyViewCharacters", [](M& m) { return Units(m.GetInMyViewCharacters()); })
        .Method("GetTowers", [](M& m) { return Units(m.GetTowers()); })
        .Property("clientcharacters",
                  [](M& m) {
                      // Scripts get a list without the ids, in ascending id order because the map
                      // is sorted: units registered as 7 and then 3 come out as 3, 7.
                      std::vector<ClientCharacter*> out;
                      // The map holds bare pointers, with no pool check as in Units, so this
                      // relies on a unit leaving the map before its record is reused.
                      for (const auto& [id, u] : m.clientcharacters()) out.push_back(u);
                      return out;
                  })
        .Method("GetMainRole", &M::GetMainRole)
        .Property("GetErrorPlayer", [](M& m) { return m.GetErrorPlayer(); })
        .Static("GetRenderLayer", &M::GetRenderLayer)
        .Static("GetIgnoreRenderLayer", &M::GetIgnoreRenderLayer)
        .Property("ClientRoot", [](M& m) { return m.ClientRoot(); })
        .Property("CharactorRoot", [](M& m) { return m.CharactorRoot(); })
        .Property("PlayerRoot", [](M& m) { return m.PlayerRoot(); })
        .Property("RoleRoot", [](M& m) { return m.RoleRoot(); })
        .Property("BulletRoot", [](M& m) { return m.BulletRoot(); })
        .Property("TowerRoot", [](M& m) { return m.TowerRoot(); })
        .Property("MonsterRoot", [](M& m) { return m.MonsterRoot(); })
        .Method("GetGameQuality", &M::GetGameQuality)
        .Method("SetGameQuality", &M::SetGameQuality)
        .Method("GetOrCreateClientCharacter", &M::GetOrCreateClientCharacter)
        .Method("InitMainRole", &M::InitMainRole)
        .Method("DeleteClientCharacter",
                LuaOverloads([](M& m, ClientCharacter* u) { m.DeleteClientCharacter(u); },
                             [](M& m, uint32_t id) { m.DeleteClientCharacter(id); }))
        .Method("DeleteThisClientCharacter", &M::DeleteThisClientCharacter)
        .Method("RemoveClientCharacter", &M::RemoveClientCharacter)
        .Method("DeleteSomeClientCharacter", &M::DeleteSomeClientCharacter)
        .Method("ClearCharacter", &M::ClearCharacter)
        .Method("ClearMainRole", &M::ClearMainRole)
        .Method("OnUpdate", &M::OnUpdate)
        .Method("LateUpdate", &M::LateUpdate)
        .Method("UpdateValueChangeToLua", &M::UpdateValueChangeToLua)
        .Method("SetAllPlayerOutline", &M::SetAllPlayerOutline)
        .Method("SetAllPlayerShadow", &M::SetAllPlayerShadow)
        .Static("AddIgnoreCharacter", &M::AddIgnoreCharacter)
        .Method("PlayTowerBornAnimation", &M::PlayTowerBornAnimation)
        .Field("nOutLineWith", &M::nOutLineWith)
        .Field("bOpenShadow", &M::bOpenShadow)
        .Field("towerState", &M::towerState)
        .StaticProperty(
            "ignoreBullet",
            [] { return std::vector<uint32_t>(M::ignoreBullet.begin(), M::ignoreBullet.end()); },
            [](const std::vector<uint32_t>& ids) {
                // Assigning replaces the whole set: 5, 3, 5 is stored as 3, 5, and an empty list
                // clears it. The getter hands out a copy, so a script that changes the list must
                // assign it back for the change to count.
                M::ignoreBullet = std::set<uint32_t>(ids.begin(), ids.end());
            })
        .StaticProperty("viewSight", [] { return M::viewSight; })
        .StaticProperty("INVALID_CHAR_ID", [] { return M::INVALID_CHAR_ID; });
}

// The members shared by fighting units are bound once, on ClientFighter, and reach the other kinds
// through Base: a tower gets Hurt by way of ClientMonster, a role by way of ClientPlayer. A kind
// must therefore name its direct parent here, or it loses the entries in between.
void BindKinds(LuaEnv& env) {
    LuaClass<ClientFighter>(env, "ClientFighter")
        .Base<ClientCharacter>()
        .Method("SetHpHpMax", &ClientFighter::SetHpHpMax)
        .Method("SetMpMpMax", &ClientFighter::SetMpMpMax)
        .Method("Hurt", &ClientFighter::Hurt)
        .Method("SkillUseMp", &ClientFighter::SkillUseMp)
        .Method("OnRelive", &ClientFighter::OnRelive)
        .Field("_hp", &ClientFighter::_hp)
        .Field("_hpmax", &ClientFighter::_hpmax)
        .Field("_mp", &ClientFighter::_mp)
        .Field("_mpmax", &ClientFighter::_mpmax)
        .Field("_relive", &ClientFighter::_relive);
    // InitRunStep is bound here and again on ClientPlayer, because ClientFighter has no such
    // entry.
    LuaClass<ClientMonster>(env, "ClientMonster")
        .Base<ClientFighter>()
        .Static("Get", &ClientMonster::Get)
        .Method("InitTimes", &ClientMonster::InitTimes)
        .Method("IsTurnStart", &ClientMonster::IsTurnStart)
        .Method("InitRunStep", &ClientMonster::InitRunStep)
        .Field("_type", &ClientMonster::_type)
        .Field("_playerrule", &ClientMonster::_playerrule)
        .Field("_starttime", &ClientMonster::_starttime)
        .Field("_curlifetimes", &ClientMonster::_curlifetimes)
        .Field("_maxlifetimes", &ClientMonster::_maxlifetimes);
    // Only Get differs for a tower; its lifetimes and start time come from the monster entries.
    LuaClass<ClientTower>(env, "ClientTower").Base<ClientMonster>().Static("Get", &ClientTower::Get);
    LuaClass<ClientPlayer>(env, "ClientPlayer")
        .Base<ClientFighter>()
        .Static("Get", &ClientPlayer::Get)
        .Static("GetModelScale", &ClientPlayer::GetModelScale)
        .Method("InitRunStep", &ClientPlayer::InitRunStep)
        .Method("SetStatusRunStep", &ClientPlayer::SetStatusRunStep)
        .Method("CheckStatusRunStep", &ClientPlayer::CheckStatusRunStep)
        .Method("Transform", &ClientPlayer::Transform)
        .Method("CreatePets", &ClientPlayer::CreatePets);
    // There is no Get here, since the registry owns the main role and hands it out through
    // GetMainRole. GetSkills is called twice to build the copy, so both calls must give iterators
    // into the same container; returning a container by value would break this. Writing target
    // goes through SetTarget instead of storing the reference directly.
    LuaClass<ClientRole>(env, "ClientRole")
        .Base<ClientPlayer>()
        .Method("LateUpdate", &ClientRole::LateUpdate)
        .Method("SetSummonerSkill", &ClientRole::SetSummonerSkill)
        .Method(
            "GetSkills",
            [](ClientRole& r) { return std::vector<int32_t>(r.GetSkills().begin(), r.GetSkills().end()); })
        .Method("GetTarget", &ClientRole::GetTarget)
        .Property(
            "target", [](ClientRole& r) { return r.target.get(); },
            [](ClientRole& r, ClientCharacter* u) { r.SetTarget(u); })
        .Method("ActiveSkillCircle", &ClientRole::ActiveSkillCircle)
        .Method("DeleteAllSkillCircle", &ClientRole::DeleteAllSkillCircle)
        .Method("DeleteCircle", &ClientRole::DeleteCircle)
        .Method("CreateSkillCircleIndicator", &ClientRole::CreateSkillCircleIndicator)
        .Field("loadEffectNames", &ClientRole::loadEffectNames)
        .Method("SetDirTarget", &ClientRole::SetDirTarget);
    // The unit's companions, added to the base class once the pet kind is bound.
    LuaClass<ClientCharacter>(env, "ClientCharacter")
        .Method("CreateOnePet", &ClientCharacter::CreateOnePet)
        .Method("DestoryOnePet", &ClientCharacter::DestoryOnePet)
        .Method("GetExtraPets", &ClientCharacter::GetExtraPets)
        .Method("RefreshExtraPets", &ClientCharacter::RefreshExtraPets)
        .Method("CreateSoul", &ClientCharacter::CreateSoul)
        .Method("DestoryPets", &ClientCharacter::DestoryPets)
        .Method("DestorySouls", &ClientCharacter::DestorySouls)
        .Method("DestoryExtraPets", &ClientCharacter::DestoryExtraPets);
    // A pet derives straight from ClientCharacter, so it has no hp or mp entries.
    LuaClass<ClientPet>(env, "ClientPet")
        .Base<ClientCharacter>()
        .Static("Get", &ClientPet::Get)
        .Method("SetPetPath", &ClientPet::SetPetPath)
        .Field("bIsSoul", &ClientPet::bIsSoul)
        .Field("nTemplateID", &ClientPet::nTemplateID)
        .Field("sourcepath", &ClientPet::sourcepath);
    // Bullets also bypass ClientFighter: a script holding a unit of unknown kind must tell bullets
    // and pets apart before it uses _hp or Hurt.
    LuaClass<ClientBullet>(env, "ClientBullet")
        .Base<ClientCharacter>()
        .Static("Get", &ClientBullet::Get)
        .Method("GetBulletPath", &ClientBullet::GetBulletPath)
        .Method("onMsgS2cBulletExplodeNotify", &ClientBullet::onMsgS2cBulletExplodeNotify)
        .Method("PlayBulletExplodeEffect", &ClientBullet::PlayBulletExplodeEffect)
        .Method("ChangeBulletInfo", &ClientBullet::ChangeBulletInfo)
        .Method("ChangeBulletData", &ClientBullet::ChangeBulletData)
        .Field("bInit", &ClientBullet::bInit);
}

}  // namespace

// Keeps no state of its own, so it can run once for each script environment.
void Bind(LuaEnv& env) {
    BindRegistry(env);
    BindKinds(env);
}

void Register() {
    // Makes repeated calls harmless: a second initialiser would bind every class twice in the same
    // environment.
    static bool done = false;
    if (done) return;
    done = true;
    // The lambda captures nothing, so it stays valid however late an environment runs it.
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace ClientCharacterManagerBindings
