// The unit registry: look-ups, the main role, the per-frame pass, deletions, clears, scene roots
// and the settings applied to every unit. Creation from sight snapshots is in
// ClientCharacterManagerCreate.cpp.
#include "units/ClientCharacterManager.h"

#include "battle/FOWLogic.h"

#include <algorithm>

#include "core/CSharpCallLuaUtil.h"
#include "core/TimeEventControl.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/SceneObject.h"
#include "net/CSnapShotRecords.h"
#include "units/ClientBullet.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterTypedProperty.h"
#include "units/ClientMonster.h"
#include "units/ClientPet.h"
#include "units/ClientPlayer.h"
#include "units/ClientRole.h"
#include "units/ClientTower.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

namespace {

template <class L>
bool Contains(const L& list, const UnitRef& r) {
    return std::find(list.begin(), list.end(), r) != list.end();
}

// Takes out the first match only and tells whether there was one; OnUpdate relies on that result
// to run the stop callback once.
template <class L>
bool Remove(L& list, const UnitRef& r) {
    auto it = std::find(list.begin(), list.end(), r);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

// A fresh engine has a fresh layer table: the cached numbers go with the old one.
const bool kLayerCacheReset = (Engine::addResetHook(&ClientCharacterManager::ForgetLayers), true);

}  // namespace

// ---- UnitRef ----

UnitRef::UnitRef(ClientCharacter* u) : ref(u) {}

// ---- construction ----

ClientCharacterManager::ClientCharacterManager() {
    if (s_patch.IsPatched(kctor)) [[unlikely]]
        s_patch.Call(kctor, this);
}

ClientCharacterManager::~ClientCharacterManager() = default;

// The tower timer's callback captures this manager, so a pending one has to be cancelled before
// the manager is freed.
void ClientCharacterManager::Dispose() {
    CancelTowerTimer();
}

// ---- layers and roots ----

int ClientCharacterManager::GetRenderLayer() {
    if (s_patch.IsPatched(kGetRenderLayer)) [[unlikely]]
        return s_patch.Invoke<int>(kGetRenderLayer);
    // A negative number means not looked up yet, so the name is resolved on first use and again
    // after ForgetLayers.
    if (m_RenderLayer < 0) m_RenderLayer = Layers::nameToLayer(RenderLayer);
    return m_RenderLayer;
}

int ClientCharacterManager::GetIgnoreRenderLayer() {
    if (s_patch.IsPatched(kGetIgnoreRenderLayer)) [[unlikely]]
        return s_patch.Invoke<int>(kGetIgnoreRenderLayer);
    if (m_IgnoreRenderLayer < 0) m_IgnoreRenderLayer = Layers::nameToLayer(IgnoreRenderLayer);
    return m_IgnoreRenderLayer;
}

void ClientCharacterManager::ForgetLayers() {
    m_RenderLayer = -1;
    m_IgnoreRenderLayer = -1;
}

// The cache is a weak reference: once the cached object is destroyed it tests empty and the path
// is searched again. A failed search returns null and is repeated on the next call.
SceneObject* ClientCharacterManager::FindRoot(WeakRef<SceneObject>& cache, const char* path) {
    if (!cache) cache = SceneObject::find(path);
    return cache.get();
}

SceneObject* ClientCharacterManager::ClientRoot() {
    PATCH_SLOT_R(SceneObject*, kClientRoot);
    return FindRoot(_ClientRoot, "Client");
}
SceneObject* ClientCharacterManager::CharactorRoot() {
    PATCH_SLOT_R(SceneObject*, kCharactorRoot);
    return FindRoot(_CharactorRoot, "Client/GameUnit/Character");
}
SceneObject* ClientCharacterManager::PlayerRoot() {
    PATCH_SLOT_R(SceneObject*, kPlayerRoot);
    return FindRoot(_PlayerRoot, "Client/GameUnit/Player");
}
SceneObject* ClientCharacterManager::RoleRoot() {
    PATCH_SLOT_R(SceneObject*, kRoleRoot);
    return FindRoot(_roleRoot, "Client/GameUnit/Role");
}
SceneObject* ClientCharacterManager::BulletRoot() {
    PATCH_SLOT_R(SceneObject*, kBulletRoot);
    return FindRoot(_BulletRoot, "Client/GameUnit/Bullet");
}
SceneObject* ClientCharacterManager::TowerRoot() {
    PATCH_SLOT_R(SceneObject*, kTowerRoot);
    return FindRoot(_TowerRoot, "Client/GameUnit/Tower");
}
SceneObject* ClientCharacterManager::MonsterRoot() {
    PATCH_SLOT_R(SceneObject*, kMonsterRoot);
    return FindRoot(_MonsterRoot, "Client/GameUnit/Monster");
}

int32_t ClientCharacterManager::GetGameQuality() {
    PATCH_SLOT_R(int32_t, kGetGameQuality);
    return nGameQuality;
}

void ClientCharacterManager::SetGameQuality(int32_t quality) {
    PATCH_SLOT(kSetGameQuality, quality);
    nGameQuality = quality;
}

// ---- look-ups ----

ClientCharacter* ClientCharacterManager::GetClientCharacter(uint32_t id) {
    PATCH_SLOT_R(ClientCharacter*, kGetClientCharacter, id);
    // The error player exists from the first GetMainRole on; before that, this id falls through to
    // the ordinary look-ups.
    if (id == INVALID_CHAR_ID && m_EfforPlayer) return m_EfforPlayer.get();
    // The main role is matched ahead of the map, so it is found even while unregistered. A fresh
    // role has id 0 and answers to 0 before InitMainRole has put it in the map.
    if (MainRole && MainRole->ID() == id) return MainRole.get();
    auto it = _clientcharacters.find(id);
    return it == _clientcharacters.end() ? nullptr : it->second;
}

ClientCharacter* ClientCharacterManager::GetClientCharacterByMasterId(uint32_t id) {
    PATCH_SLOT_R(ClientCharacter*, kGetClientCharacterByMasterId, id);
    // A linear scan that returns the first match in the map's own order; when several units share
    // a master, callers can't choose which one they get.
    for (auto& [key, unit] : _clientcharacters)
        if (unit->GetMasterID() == id) return unit;
    return nullptr;
}

ClientCharacter* ClientCharacterManager::GetClientByProfession(uint32_t id) {
    PATCH_SLOT_R(ClientCharacter*, kGetClientByProfession, id);
    for (auto& [key, unit] : _clientcharacters)
        if (unit->GetProfession() == id) return unit;
    return nullptr;
}

void ClientCharacterManager::InitFowRender() {
    PATCH_SLOT(kInitFowRender);
    // Creates the role when there is none yet, which is why it is used below without a null check.
    ClientRole* main = GetMainRole();
    Battle::FOWLogic* fog = Battle::FOWLogic::Instance();
    // Copied: the scratch list of the side query may be refilled by a patched look-up meanwhile.
    const std::vector<ClientCharacter*> side = GetCharactersBySide(main->GetSide());
    for (ClientCharacter* u : side)
        if (u) fog->AddCharactor(u->ID());
    // Added separately because the role may not be in the map yet. Once it is registered, the loop
    // has passed its id already and this passes it again.
    fog->AddCharactor(main->ID());
}

const std::vector<ClientCharacter*>& ClientCharacterManager::GetCharactersBySide(uint16_t side) {
    if (s_patch.IsPatched(kGetCharactersBySide)) [[unlikely]] {
        // Stored in the member because the method returns a reference, which must outlive this
        // call.
        _tempcharacters = s_patch.Invoke<std::vector<ClientCharacter*>>(kGetCharactersBySide, this, side);
        return _tempcharacters;
    }
    // The returned list is this shared scratch member, so the next call overwrites it. Copy it
    // before doing anything that may query a side again.
    _tempcharacters.clear();
    for (auto& [key, unit] : _clientcharacters)
        if (unit->GetSide() == side) _tempcharacters.push_back(unit);
    return _tempcharacters;
}

void ClientCharacterManager::AddToMap(uint32_t id, ClientCharacter* unit) {
    // An id already in use has its pointer replaced; the earlier unit is neither destroyed nor
    // taken off the view lists.
    _clientcharacters[id] = unit;
}

bool ClientCharacterManager::EraseFromMap(uint32_t id) {
    return _clientcharacters.erase(id) != 0;
}

// ---- main role ----

ClientRole* ClientCharacterManager::GetMainRole() {
    PATCH_SLOT_R(ClientRole*, kGetMainRole);
    if (!MainRole) {
        // Stored before its take hook runs: the hook's root object asks for the role's parent.
        MainRole = std::make_unique<ClientRole>();
        MainRole->OnInit();
        MainRole->SetID(0);
        MainRole->SetPlayerViewSight(viewSight);
        MainRole->SetCharType(eCharType_Player | eCharType_Character);

        // Created in the same branch as the main role, so the two must also be dropped together;
        // ClearMainRole does that.
        m_EfforPlayer = std::make_unique<ClientPlayer>();
        m_EfforPlayer->m_bIsInView = true;
        m_EfforPlayer->OnInit();
        m_EfforPlayer->SetID(INVALID_CHAR_ID);
        m_EfforPlayer->SetCharType(eCharType_Player | eCharType_Character);
        m_EfforPlayer->TogglePlayerProperty(PROPERTY_ERROR_PLAYER, true);
    } else if (MainRole->isDestroyed || MainRole->GetGameObject() == nullptr) {
        // Its root object went back to the pool or was destroyed with a scene: a new one.
        MainRole->InitModelRoot();
    }
    return MainRole.get();
}

ClientPlayer* ClientCharacterManager::GetErrorPlayer() {
    PATCH_SLOT_R(ClientPlayer*, kGetErrorPlayer);
    return m_EfforPlayer.get();
}

void ClientCharacterManager::InitMainRole() {
    PATCH_SLOT(kInitMainRole);
    // A failed query keeps the previous setting.
    float outline = 0;
    // Any positive answer becomes width 25, so 1 gives 25, while zero and negative answers are
    // stored unchanged.
    if (CSharpCallLuaUtil::FunLuaFuncation(eGameLUAInteractionType::eGetCharacterOutLineOnOFf, outline))
        nOutLineWith = outline > 0 ? 25.0f : outline;
    int32_t shadow = 0;
    if (CSharpCallLuaUtil::FunLuaFuncation(eGameLUAInteractionType::eGetCharacterIsOpenShadow, shadow))
        bOpenShadow = shadow;

    ClientRole* role = GetMainRole();
    // Safe to repeat: the role is registered under its current id only if that id is free, and an
    // existing entry is left alone.
    if (_clientcharacters.find(role->ID()) == _clientcharacters.end()) AddToMap(role->ID(), role);
    UnitRef ref(role);
    // A second entry would have the role updated twice per frame.
    if (!Contains(lstInMyView, ref)) lstInMyView.push_back(ref);
    role->m_bIsInView = true;
    role->InitModel();
    role->SetDeadZOffset(0);
    role->GetLuaParam(static_cast<int>(eGameLUAInteractionType::ePlayerEnterMySight));
}

// ---- frame ----

void ClientCharacterManager::OnUpdate(float deltaTime) {
    PATCH_SLOT(kOnUpdate, deltaTime);
    // Last deleted first; each leaves the pass once.
    while (!waitRemoveInMyView.empty()) {
        // Deletions are only queued by DeleteUnit and take effect here, before the pass, so the
        // list never shrinks under the loops below through a deletion. A unit queued twice is
        // found once: the second Remove returns false and its stop callback isn't repeated.
        UnitRef r = waitRemoveInMyView.back();
        waitRemoveInMyView.pop_back();
        if (Remove(lstInMyView, r)) {
            if (ClientCharacter* unit = r.get()) unit->UpdateStopCallBack();
        }
    }
    // By index, re-reading the length: units added during the pass are updated in it too.
    for (size_t i = 0; i < lstInMyView.size(); ++i) {
        // A reference whose unit is gone yields null and is skipped; its entry stays in the list
        // until the queue is drained in a later frame.
        if (ClientCharacter* unit = lstInMyView[i].get()) {
            unit->UpdatePre(deltaTime);
            // The unit's own step may have deleted it.
            if (lstInMyView[i].get() == unit) unit->Update(deltaTime);
        }
    }
    // A separate loop, so that UpdatePost starts after the whole list has had its UpdatePre and
    // Update.
    for (size_t i = 0; i < lstInMyView.size(); ++i) {
        if (ClientCharacter* unit = lstInMyView[i].get()) unit->UpdatePost(deltaTime);
    }
}

void ClientCharacterManager::LateUpdate() {
    PATCH_SLOT(kLateUpdate);
    if (MainRole) MainRole->LateUpdate();
}

void ClientCharacterManager::UpdateValueChangeToLua() {
    PATCH_SLOT(kUpdateValueChangeToLua);
    for (size_t i = 0; i < lstInMyView.size(); ++i) {
        if (ClientCharacter* unit = lstInMyView[i].get()) unit->UpdateValueChangeToLua();
    }
}

// ---- removal ----

void ClientCharacterManager::DeleteClientCharacter(uint32_t id) {
    PATCH_SLOT(kDeleteClientCharacterById, id);
    // Searches the map alone, unlike GetClientCharacter: the error player and an unregistered main
    // role can't be deleted through their id.
    auto it = _clientcharacters.find(id);
    if (it != _clientcharacters.end()) DeleteClientCharacter(it->second);
}

void ClientCharacterManager::DeleteClientCharacter(ClientCharacter* unit) {
    PATCH_SLOT(kDeleteClientCharacter, unit);
    DeleteUnit(unit, true);
}

// Differs from DeleteClientCharacter in one point: a living tower is really removed instead of
// being set aside.
void ClientCharacterManager::DeleteThisClientCharacter(ClientCharacter* unit) {
    PATCH_SLOT(kDeleteThisClientCharacter, unit);
    DeleteUnit(unit, false);
}

// Shared by both delete calls. The unit is taken off the lists and the map first and destroyed
// last, because the pointer may no longer be usable after Destory.
void ClientCharacterManager::DeleteUnit(ClientCharacter* unit, bool keepLivingTowers) {
    if (unit == nullptr) return;
    UnitRef ref(unit);
    if (keepLivingTowers && unit->IsTower() && !unit->IsDead()) {
        // Out of sight but alive: kept registered and out of the pass until it comes back.
        waitRemoveInMyView.push_back(ref);
        if (!Contains(lstOutMyView, ref)) lstOutMyView.push_back(ref);
        return;
    }
    const uint32_t id = unit->ID();
    // Sent while the unit is still registered, so a script can still look it up by this id.
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eDeletePlayer, id);
    if (unit->IsTower()) Remove(listTowers, ref);
    Remove(lstOutMyView, ref);
    waitRemoveInMyView.push_back(ref);
    // An exploded bullet leaves the map when its delayed destruction runs.
    auto* bullet = dynamic_cast<sBulletProperty*>(unit->GetTypedProperty());
    const bool exploded = unit->IsBullet() && bullet != nullptr && bullet->bExploded;
    if (!exploded) {
        auto it = _clientcharacters.find(id);
        // The entry is erased only if it still points to this unit; another unit registered under
        // the same id in the meantime stays.
        if (it != _clientcharacters.end() && it->second == unit) EraseFromMap(id);
    }
    // With a positive fDeadTime the unit lives on until its timer fires, already off the map
    // unless it is an exploded bullet; otherwise it is destroyed within this call.
    unit->Destory();
}

// Drops the map entry without destroying the unit. DestoryR calls it for exploded bullets, whose
// entry DeleteUnit left in place; an unknown id does nothing.
void ClientCharacterManager::RemoveClientCharacter(uint32_t id) {
    PATCH_SLOT(kRemoveClientCharacter, id);
    EraseFromMap(id);
}

// Drops references only and destroys no unit. Removals still queued are forgotten too, so their
// stop callbacks don't run.
void ClientCharacterManager::ClearLists() {
    lstInMyView.clear();
    lstOutMyView.clear();
    waitRemoveInMyView.clear();
    listTowers.clear();
}

void ClientCharacterManager::DestroyAll(const std::vector<UnitRef>& units) {
    // A unit's destruction may take others with it (pets): each is checked before its turn. The
    // units are off the map already, so every one is destroyed even when one raises (a script
    // replacement); the first error is passed on afterwards.
    DeferredError error("ClientCharacterManager.DestroyAll");
    for (const UnitRef& r : units)
        ClientCharacter::DestroyAccountedFor(error, r.get(), [](ClientCharacter& u) { u.DestoryR(0); });
    error.Rethrow();
}

void ClientCharacterManager::DeleteSomeClientCharacter() {
    PATCH_SLOT(kDeleteSomeClientCharacter);
    towerState = 0;
    CancelTowerTimer();
    ClearLists();
    std::vector<UnitRef> gone;
    std::vector<uint32_t> ids;
    for (auto& [id, unit] : _clientcharacters) {
        // The role keeps its map entry, but ClearLists has already taken it out of the update
        // pass; InitMainRole puts it back.
        if (unit->IsRole()) continue;
        // Collected first, since erasing entries inside this loop would break the iteration.
        // References are kept because destroying an owner also destroys its pets, which may come
        // later in the list.
        gone.emplace_back(unit);
        ids.push_back(id);
    }
    // Every unit leaves, even when a script raises for one of them; the first error comes after.
    DeferredError error("ClientCharacterManager.DeleteSomeClientCharacter");
    for (size_t i = 0; i < gone.size(); ++i) {
        // Guarded on its own, so that an error in the script call still lets the erase and the
        // destruction below go ahead.
        error.Run([&] {
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::ePlayerExitMySight, ids[i]);
        });
        EraseFromMap(ids[i]);
        ClientCharacter::DestroyAccountedFor(error, gone[i].get(), [](ClientCharacter& u) { u.DestoryR(0); });
    }
    if (MainRole) {
        MainRole->ResetState();
        if (PlayerStatusMgr* status = MainRole->GetStatusMgr()) error.Run([&] { status->Clear(); });
    }
    SPlayerStatusDataOfClient::ClearAllData();
    // Comes last so that the role's statuses and the shared status data are cleared before the
    // first error reaches the caller.
    error.Rethrow();
}

void ClientCharacterManager::ClearCharacter() {
    PATCH_SLOT(kClearCharacter);
    towerState = 0;
    CancelTowerTimer();
    if (MainRole) MainRole->DeleteAllSkillCircle();
    ClearLists();
    std::vector<UnitRef> all;
    all.reserve(_clientcharacters.size());
    for (auto& [id, unit] : _clientcharacters) all.emplace_back(unit);
    // Emptied before anything is destroyed, so map look-ups made during destruction don't find
    // units that are half gone. A registered main role is destroyed with the rest, but MainRole
    // still owns its object, and the next GetMainRole gives it a new root.
    _clientcharacters.clear();
    DestroyAll(all);
}

void ClientCharacterManager::ClearMainRole() {
    PATCH_SLOT(kClearMainRole);
    // A registered main role was already destroyed by the clear; it is destroyed only once.
    const bool roleRegistered =
        MainRole && std::any_of(_clientcharacters.begin(), _clientcharacters.end(),
                                [&](const auto& e) { return e.second == MainRole.get(); });
    // Has to come after the test above, because it empties the map which that test searches.
    ClearCharacter();
    if (MainRole) {
        if (!roleRegistered) {
            MainRole->fDeadTime = 0;  // destroyed now: nothing may outlive it on a timer
            MainRole->Destory();
        }
        MainRole.reset();
    }
    if (m_EfforPlayer) {
        m_EfforPlayer->fDeadTime = 0;
        m_EfforPlayer->Destory();
        m_EfforPlayer.reset();
    }
}

// ---- settings ----

void ClientCharacterManager::SetAllPlayerOutline(float width) {
    PATCH_SLOT(kSetAllPlayerOutline, width);
    // Units created later read it when their model is set up.
    nOutLineWith = width;
    // Works through the map, so a main role that isn't registered yet is not touched here.
    for (const auto& [id, unit] : _clientcharacters)
        if (unit && !unit->IsErrorPlayer() && unit->IsPlayer()) unit->SetOutLineWith(width);
}

void ClientCharacterManager::SetAllPlayerShadow(int32_t bShadow) {
    PATCH_SLOT(kSetAllPlayerShadow, bShadow);
    // The number is stored as given, while units receive a plain on or off: 2 is kept as 2 and
    // passed on as true.
    bOpenShadow = bShadow;
    for (const auto& [id, unit] : _clientcharacters)
        if (unit && !unit->IsErrorPlayer()) unit->SetOpenShadow(bShadow != 0);
}

void ClientCharacterManager::AddIgnoreCharacter(uint32_t id) {
    if (s_patch.IsPatched(kAddIgnoreCharacter)) [[unlikely]]
        return s_patch.Call(kAddIgnoreCharacter, id);
    ignoreBullet.insert(id);
}

void ClientCharacterManager::CancelTowerTimer() {
    if (m_towerTimer != 0 && TimeEventControl::HasInstance())
        TimeEventControl::Instance()->RemoveEvent(m_towerTimer);
    // Cleared even when there is no event control left, so a repeated cancel does nothing.
    m_towerTimer = 0;
}

void ClientCharacterManager::PlayTowerBornAnimation(bool isborn) {
    PATCH_SLOT(kPlayTowerBornAnimation, isborn);
    // 2 stands while a birth is playing and falls back to 0 when the timer fires. 1 is set for the
    // other pose and has no timer, so it lasts until the next call or a clear.
    towerState = isborn ? 2 : 1;
    // A copy: a pose's callbacks may change the list.
    const std::vector<UnitRef> towers = listTowers;
    for (const UnitRef& ref : towers)
        if (auto* tower = dynamic_cast<ClientTower*>(ref.get())) tower->PlayTowerBornAnimation(isborn);
    // A birth started earlier must not end this one early.
    CancelTowerTimer();
    if (isborn) {
        m_towerTimer = TimeEventControl::Instance()->AddTimeEvent(2.0f, [this](uint32_t) {
            // The event has fired, so its id is forgotten; a later CancelTowerTimer then has
            // nothing to remove.
            m_towerTimer = 0;
            towerState = 0;
        });
    }
}
