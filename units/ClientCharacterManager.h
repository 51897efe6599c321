#pragma once
// Registry of the battle units by 32-bit server id: creates units of the kind the server's
// char-type bits ask for and refreshes them from sight snapshots, holds the main role (the local
// player's hero) and the placeholder unit of the invalid id, runs the per-frame pass over the units
// in view, deletes units (deferred out of the pass), clears everything at battle exit and answers
// the look-ups of handlers, effects, camera and scripts.
//
// The lists hold units by reference plus the pool use they belong to (UnitRef): a unit deleted in
// the middle of a frame goes back to its pool at once, and its pooled record may be handed to a
// new unit before the next pass; such an entry reads as gone instead of as the new unit.
//
// Main thread only. The vision worker of the battle map never reads the registry: the main thread
// hands it copies of the viewers' values each frame (GameSceneManager::CollectMistViewers).
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Collider.h"
#include "engine/Object.h"
#include "engine/Ray.h"
#include "lua/LuaPatch.h"
#include "units/ClientRole.h"
#include "units/UnitRef.h"

class SceneObject;
class CSnapShotBaseData;
class CSnapShotMonsterData;
class CSnapShotBulletData;
class CSnapShotPlayerData;
class CSnapShotEquipData;
class CSnapShotBufferData;
class CSnapShotPlayerSkillData;

// clang-format off
#define CLIENT_CHARACTER_MANAGER_OPS(X)                                                                  \
    X(GetIgnoreRenderLayer) X(GetRenderLayer) X(ctor) X(GetClientCharacter)                              \
    X(GetClientCharacterByMasterId) X(GetClientByProfession) X(GetCharactersBySide) X(GetMainRole)       \
    X(GetErrorPlayer) X(ClientRoot) X(CharactorRoot) X(PlayerRoot) X(RoleRoot) X(BulletRoot)             \
    X(TowerRoot) X(MonsterRoot) X(GetGameQuality) X(SetGameQuality) X(GetOrCreateClientCharacter)        \
    X(GetOrCreateClientMonster) X(GetOrCreateClientBullet) X(GetOrCreateClientPlayer) X(InitMainRole)    \
    X(DeleteClientCharacterById) X(DeleteClientCharacter) X(DeleteThisClientCharacter)                   \
    X(RemoveClientCharacter) X(DeleteSomeClientCharacter) X(ClearCharacter) X(ClearMainRole) X(OnUpdate) \
    X(LateUpdate) X(UpdateValueChangeToLua) X(SetAllPlayerOutline) X(SetAllPlayerShadow)                 \
    X(AddIgnoreCharacter) X(PlayTowerBornAnimation) X(InitFowRender) X(GetRayCastCharacter)
// clang-format on

class ClientCharacterManager : public Singleton<ClientCharacterManager> {
public:
#define CCM_OP_ENUM(n) k##n,
    enum PatchOp { CLIENT_CHARACTER_MANAGER_OPS(CCM_OP_ENUM) kOpCount };
#undef CCM_OP_ENUM
#define CCM_OP_NAME(n) #n,
    static inline LuaPatchTable s_patch{"ClientCharacterManager",
                                        {CLIENT_CHARACTER_MANAGER_OPS(CCM_OP_NAME)}};
#undef CCM_OP_NAME

    static constexpr float viewSight = 16.0f;
    static constexpr uint32_t INVALID_CHAR_ID = 0xFFFFFFFF;

    ~ClientCharacterManager() override;

    // ---- look-ups ----
    // The placeholder for INVALID_CHAR_ID, the main role for its id, else the registered unit.
    ClientCharacter* GetClientCharacter(uint32_t id);
    ClientCharacter* GetClientCharacterByMasterId(uint32_t id);
    ClientCharacter* GetClientByProfession(uint32_t id);
    // Fills and returns the shared scratch list with every registered unit of that side; valid
    // until the next call. Main thread.
    const std::vector<ClientCharacter*>& GetCharactersBySide(uint16_t side);
    // The live lists and map themselves.
    const std::vector<UnitRef>& GetInMyViewCharacters() const {
        return lstInMyView;
    }
    const std::vector<UnitRef>& GetTowers() const {
        return listTowers;
    }
    const std::vector<UnitRef>& GetOutMyViewCharacters() const {
        return lstOutMyView;
    }
    const std::vector<UnitRef>& GetWaitRemoveCharacters() const {
        return waitRemoveInMyView;
    }
    const std::map<uint32_t, ClientCharacter*>& clientcharacters() const {
        return _clientcharacters;
    }
    // Never none while the registry exists: made on first use with the placeholder.
    ClientRole* GetMainRole();
    // The main role if it was made, without making it (the vision's viewer hand-over, unit code).
    ClientRole* PeekMainRole() const {
        return MainRole.get();
    }
    // The living enemy of the main role whose collider the ray meets first (units/
    // ClientCharacterManagerPick.cpp); none when no hit qualifies. Allocates nothing.
    ClientCharacter* GetRayCastCharacter(const Ray& ray);
    ClientPlayer* GetErrorPlayer();
    ClientPlayer* PeekErrorPlayer() const {
        return m_EfforPlayer.get();
    }

    // Layer numbers of "Player" and "IgnoreRender", looked up by name while the cached value is
    // negative: a layer that does not exist is looked up again at every call and answers -1.
    static int GetRenderLayer();
    static int GetIgnoreRenderLayer();
    // Drops both cached numbers (a reset engine has a new layer table).
    static void ForgetLayers();

    // Parents of the unit root objects, found by path and found again once the object is gone.
    SceneObject* ClientRoot();
    SceneObject* CharactorRoot();
    SceneObject* PlayerRoot();
    SceneObject* RoleRoot();
    SceneObject* BulletRoot();
    SceneObject* TowerRoot();
    SceneObject* MonsterRoot();

    int32_t GetGameQuality();
    void SetGameQuality(int32_t quality);

    // ---- creation from sight ----
    // The registered unit (back in the pass), or a new one of the kind the bits choose.
    ClientCharacter* GetOrCreateClientCharacter(uint32_t id, uint16_t type);
    // Null when the unit is not of the needed kind, or (monsters) when the snapshot says dead.
    ClientCharacter* GetOrCreateClientMonster(uint32_t id, const CSnapShotBaseData& basedata,
                                              const CSnapShotMonsterData& monsterdata,
                                              const CSnapShotBufferData& bufferdata);
    ClientCharacter* GetOrCreateClientBullet(uint32_t id, const CSnapShotBaseData& basedata,
                                             const CSnapShotBulletData& bulletdata);
    ClientPlayer* GetOrCreateClientPlayer(uint32_t id, const CSnapShotBaseData& basedata,
                                          const CSnapShotPlayerData& playerdata,
                                          const CSnapShotEquipData& equipdata,
                                          const CSnapShotBufferData& bufferdata,
                                          const CSnapShotPlayerSkillData& skilldata);
    // Registers and shows the main role for a map (the map-change handler).
    void InitMainRole();

    // ---- removal ----
    void DeleteClientCharacter(uint32_t id);
    // A living tower only leaves the pass; any other unit is unregistered and destroyed.
    void DeleteClientCharacter(ClientCharacter* unit);
    // As DeleteClientCharacter, living towers included.
    void DeleteThisClientCharacter(ClientCharacter* unit);
    // Drops the map entry only.
    void RemoveClientCharacter(uint32_t id);
    // Adds (or replaces) the map entry only: the unit keeps its lists (a unit renumbered by the
    // scripts).
    void AddToMap(uint32_t id, ClientCharacter* unit);
    // Every unit but the main role (reconnection clear-out).
    void DeleteSomeClientCharacter();
    // Destroys every registered unit at once (battle exit).
    void ClearCharacter();
    // ClearCharacter, then the main role and the placeholder go too.
    void ClearMainRole();

    // ---- frame ----
    void OnUpdate(float deltaTime) override;
    // Every frame, paused or not: the main role's late work.
    void LateUpdate();
    // On paused frames: every unit in view pushes its changed values to the scripts.
    void UpdateValueChangeToLua();

    // ---- settings ----
    void SetAllPlayerOutline(float width);
    void SetAllPlayerShadow(int32_t bShadow);
    static void AddIgnoreCharacter(uint32_t id);
    void PlayTowerBornAnimation(bool isborn);
    // Gives the fog of war a revealer for the main role and every unit of its side.
    void InitFowRender();

    void Dispose() override;

    // Professions (bullet and monster ids) the culling grid never hides.
    static inline std::set<uint32_t> ignoreBullet;
    static inline const std::string IgnoreRenderLayer = "IgnoreRender";
    static inline const std::string RenderLayer = "Player";

    float nOutLineWith = 0;
    int32_t bOpenShadow = 1;
    int32_t nGameQuality = 0;
    // 0 none, 1 towers in their "ready" pose, 2 towers playing "born".
    uint32_t towerState = 0;

private:
    friend class Singleton<ClientCharacterManager>;
    ClientCharacterManager();

    // Takes a unit of the kind the bits choose from its pool.
    static ClientCharacter* TakeUnitOfKind(uint16_t type, bool& isTower);
    SceneObject* FindRoot(WeakRef<SceneObject>& cache, const char* path);
    bool EraseFromMap(uint32_t id);
    void DeleteUnit(ClientCharacter* unit, bool keepLivingTowers);
    void ClearLists();
    // Destroys, at once, every unit of `units` that is still the unit it was.
    static void DestroyAll(const std::vector<UnitRef>& units);
    void CancelTowerTimer();

    static inline int m_RenderLayer = -1;
    static inline int m_IgnoreRenderLayer = -1;

    std::map<uint32_t, ClientCharacter*> _clientcharacters;
    std::vector<ClientCharacter*> _tempcharacters;
    std::vector<UnitRef> listTowers;
    std::vector<UnitRef> lstInMyView;
    std::vector<UnitRef> waitRemoveInMyView;
    std::vector<UnitRef> lstOutMyView;
    std::unique_ptr<ClientPlayer> m_EfforPlayer;
    WeakRef<SceneObject> _ClientRoot, _CharactorRoot, _PlayerRoot, _roleRoot, _BulletRoot, _TowerRoot,
        _MonsterRoot;
    std::unique_ptr<ClientRole> MainRole;
    // The pick ray cast's hits, kept so that a pick allocates nothing.
    std::array<RaycastHit, 5> hits{};
    // The timer that ends the towers' birth state; 0 none.
    uint32_t m_towerTimer = 0;
};
