#pragma once
// The one owner of the live effects: the effect list "effectconfig.txt" and its compiled records
// (a batch of files per frame), the registry of live effects by id with the per-frame pass over
// them, the camera shakes addressed to the scripts, and the compiler of the effect configuration
// files (CEffectManagerCompile.cpp).
//
// The creations and the steering calls of live effects are in CEffectManagerCreate.cpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/IDHelper.h"
#include "core/RingQueue.h"
#include "core/SignleBase.h"
#include "effects/EffectCompiled.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"
#include "lua/LuaPatch.h"

class CCfgFileLoader;
class ClientCharacter;
class EffectBase;
class EffectInstance;
class SkillModelEffect;

class CEffectManager : public SignleBase<CEffectManager> {
public:
    static constexpr uint32_t kIdLimit = 0xFFFF;  // ids 1..65,534
    static constexpr size_t kCompileBatch = 800;  // files compiled per frame at most
    static inline const std::string ConfigPath = "GameResources/data/effectconfig/";
    static constexpr const char* kListName = "effectconfig.txt";

    // Fields, in the documented order.
    bool g_bOpenTheEffect = true;  // kept for the scripts; nothing here reads it
    // Compiled records by configuration name; a listed name has an entry once its batch ran.
    std::unordered_map<std::string, Cache> m_EffectSettingFinder;
    std::unordered_set<std::string> m_configDatas;  // the list's names; others are found by no lookup
    std::unordered_map<uint32_t, EffectBase*> m_dicEffectBase;
    std::vector<EffectBase*> m_lstEffectBase;  // registration order; the per-frame pass walks it
    std::optional<IDHelper> m_idHelper;        // made at start-up
    std::unordered_set<std::string> effectConfigLists;
    RingQueue<std::string> m_configQueue;  // names still to compile, in list order
    bool m_bLoadConfig = false;
    WeakRef<Transform> skillEffectRoot;
    bool g_bRotateCamView = false;

    // Start-up: the id generator, then the request of the effect list (no cache, priority 10,
    // the data bundle kept loaded for the batches).
    void OnStartUp() override;
    // Its completion: names queued in list order, each once.
    void LoadConfigFinish(const std::string& configpath, Object* configData);
    // The frame's batch: at most kCompileBatch names from the queue.
    void LoadAllConfigs();
    // The base's update, the batch, then every registered effect from the last to the first.
    void OnUpdate(float deltaTime) override;

    // The compiled record of a listed, compiled name; false and null otherwise (unlisted, its
    // batch has not run, or its file is missing or did not compile).
    bool CompileImmediate(const std::string& pszFilename, std::shared_ptr<const EFFECT_COMPLIED>& ec);
    // A listed name's Cache once its batch ran (its record may be null); null otherwise.
    const Cache* GetOrCreateEffectConfig(const std::string& name);
    const Cache* GetEffectSetting(const std::string& pszFilename);
    // Reads and compiles the name's file again at once; the new Cache replaces the old one (with a
    // null record when the file is missing or does not compile, logged).
    void ReloadEffect(const std::string& name);
    // Hooks for the hot-patch script.
    void OpenEffectConfig(const std::string& path);
    void PlayScreenEffect(uint32_t effectID);

    // The name callers may give with ".ini": every ".ini" becomes ".txt".
    static std::string EffectConfigName(std::string_view name);
    // The bytes of a configuration file in the data bundle, or null when the bundle or the file is
    // missing. The pointer lives as long as the bundle's asset.
    static const std::string* ReadConfigFile(const std::string& name);

    // Registry. The registry owns the registered effects: they go back to their pools only
    // through DeleteEffect (or ClearAllEffect).
    // Null gives 0. An effect already registered keeps its id. Without a free id (all 65,534 in
    // use, or before start-up) the effect is destroyed at once, logged, and the result is 0.
    uint32_t RegisterEffect(EffectBase* effect);
    void UnRegisterEffect(uint32_t id);
    EffectBase* GetEffectBase(uint32_t id);
    // Unregisters, then destroys the effect (back to its pool); callback 55 with the id when the
    // scripts had marked it. Unregistered ids (0 included) do nothing.
    void DeleteEffect(uint32_t id);
    void ClearAllEffect();
    size_t EffectCount() const;

    // Callbacks 40 and 41 with the effect record's shakes; nothing without an effect or record.
    void ShakeCamera(EffectBase* pEffect, uint32_t roleID);
    // The effect's fixed direction, less a half turn while the camera view is turned; 0 for null.
    float GetEffectFixDirAngle(EffectBase* pEffect);
    void SetRotateCamView(bool value);
    bool GetRotateCamView();
    // Parent of every effect's root object: "skillEffectRoot", made on first use and kept across
    // scene loads.
    Transform* GetEffectRoot();

    // ---- creations (CEffectManagerCreate.cpp): each answers the new effect's id, or 0 ----
    // The full creation: record, visibility gate, root object, instances with their models, the
    // cast on the source (or, for skill type 8, on the target), the shakes, the start.
    // `uModelEffectFlag` is accepted and not used; `uDuration` is replaced by the record's life.
    uint32_t CreateEffectModel(const std::string& _filename, const Vector3& startPos,
                               const Vector3& targetPos, uint32_t uSrcID, uint32_t uTarID, float moveSpeed,
                               float scale, uint32_t uDuration, uint32_t uSkillID, uint32_t uSkillLevel,
                               bool bSkipCast, bool bIsUseSound, uint8_t uModelEffectFlag, float actionSpeed);
    // Ground-point form of CreateEffectModel; bGloble and bPet are accepted and not used.
    uint32_t CreateEffect(const std::string& strPath, float fScale, ClientCharacter* pSrcPlayer,
                          ClientCharacter* pDstPlayer, float fStartX, float fStartY, float fEndX, float fEndY,
                          bool bGloble, float fSpeed, uint32_t uSkillID, uint32_t uSkillLevel, bool bPet,
                          bool bSkipCast, float actionSpeed);
    // An effect with no source, target or placement; started when IsStart.
    uint32_t CreateSingleEffectModel(const std::string& _filename, bool IsStart);
    // A skill or status effect on a unit.
    uint32_t CreateSkillModelEffect(const std::string& pEffectName, ClientCharacter* pSrcPlayer, float fScale,
                                    uint32_t dwFlyTime, ClientCharacter* pDestPlayer, int32_t nPrepareTime,
                                    float fFlySpeed, bool use_effect_sound, float speedUp,
                                    uint32_t passedTime, bool bStatus);
    uint32_t PlayEffect(const std::string& pEffectName, ClientCharacter* pSrcPlayer, float fScale,
                        uint32_t dwFlyTime, ClientCharacter* pDestPlayer, bool bStatus);
    // A started, registered bullet effect from the source unit's attach point (or the given start).
    uint32_t CreateBulletEffect(uint32_t uSrcID, uint32_t uSkillID, uint32_t uSkillLevel, uint32_t uReplyID,
                                float fFlySpeed, float fDownAcce, float fScale, uint32_t uTraceDelay,
                                uint32_t uTraceDeadDelay, uint32_t uFlyTime, float fPosX, float fPosY,
                                float fTarX, float fTarY, const std::string& strEffect,
                                const std::string& strBornEffect, const std::string& strDeadEffect);
    // An effect drawn inside the interface under `parent`, at sorting order 290.
    uint32_t CreateScreenEffect(const std::string& effectName, Transform* parent);
    // Places an effect's instances around the casting unit for a cast.
    void CastModelEffect(ClientCharacter* pScr, EffectBase* pEffect, ClientCharacter* pTargetPlayer);

    // ---- steering of registered effects (unregistered ids do nothing) ----
    // Ends every instance with a dead clip through its dead clip; an effect without one goes at once.
    void SetEffectInstancePlayDead(uint32_t id);
    void RestartEffect(uint32_t id);
    void SetEffectRenderMaskRange(uint32_t id, float minx, float miny, float maxx, float maxy);
    void SetAnyPlayerEffectLayerByID(uint32_t playerId, bool isShow);
    // The model component's resource type (0 built from a model file, 1 template) of instance
    // `index`; 0 when the effect, the slot or the component is missing.
    int32_t GetEffectResourceType(uint32_t id, int32_t index);
    // Effects made and ended since start-up (the client summary reports them).
    uint64_t EffectsCreated() const;
    uint64_t EffectsEnded() const;

    // The compiler. It needs no manager state, so these are statics the tools can use as well.
    // `ec` (or `inst`) must already hold the defaults. Nothing is logged here: callers decide.

    // False for null bytes; else the bytes are read by a new CCfgFileLoader and compiled.
    static bool Compile(std::string_view pszFilename, const std::string* bytes, EFFECT_COMPLIED& ec);
    // False, with `ec` unchanged, without a "Mode" key in the main section; false without a
    // "Model" key (the mode fields already set). True otherwise, instances included.
    static bool CompileEffect(std::string_view pszFilename, CCfgFileLoader& l, EFFECT_COMPLIED& ec);
    // One instance section: the current section of `l`.
    static void CompileInstance(std::string_view pszFilename, const CCfgFileLoader& l,
                                EFFECT_INSTANCE_COMPILED& inst);
    // The bone-name test of the bind table (case-sensitive); false and 0 for any other name.
    static bool HasSpecialBindType(std::string_view strValue, int& nBindWhere);
    static void SetDefaultEffectCompiled(EFFECT_COMPLIED& ec);
    static void SetDefaultEffectInstanceCompiled(EFFECT_INSTANCE_COMPILED& inst);

    // One name's cache entry from its file's bytes (null: the file is missing or unreadable): a new
    // record with the defaults, compiled, kept only when the compile succeeds, so a failing file
    // leaves no half-filled record behind. A missing, empty or failing file is one error log line
    // naming the file and the reason, which `reason` receives too (empty on success).
    // ReadConfigFile and CompileCache have no replacement slot: their results (a bundle's bytes in
    // place, a shared compiled record) have no script form.
    static Cache CompileCache(std::string_view name, const std::string* bytes, std::string* reason = nullptr);

    // Replacement slots of the patchable operations.
    enum PatchOp {
        kCompile,
        kCompileEffect,
        kCompileInstance,
        kHasSpecialBindType,
        kSetDefaultEffectCompiled,
        kSetDefaultEffectInstanceCompiled,
        kCtor,
        kInit,
        kOnStartUp,
        kLoadConfigFinish,
        kLoadAllConfigs,
        kOnUpdate,
        kCompileImmediate,
        kGetOrCreateEffectConfig,
        kGetEffectSetting,
        kReloadEffect,
        kOpenEffectConfig,
        kPlayScreenEffect,
        kRegisterEffect,
        kUnRegisterEffect,
        kGetEffectBase,
        kDeleteEffect,
        kClearAllEffect,
        kShakeCamera,
        kGetEffectFixDirAngle,
        kSetRotateCamView,
        kGetRotateCamView,
        kGetEffectRoot,
        kCreateEffectModel,
        kCreateEffect,
        kCreateSingleEffectModel,
        kCreateSkillModelEffect,
        kPlayEffect,
        kCreateBulletEffect,
        kCreateScreenEffect,
        kCastModelEffect,
        kSetEffectInstancePlayDead,
        kRestartEffect,
        kSetEffectRenderMaskRange,
        kSetAnyPlayerEffectLayerByID,
        kGetEffectResourceType,
        kEffectCount,
        kEffectsCreated,
        kEffectsEnded,
        kEffectConfigName,
    };
    static inline LuaPatchTableOf s_patch{"CEffectManager",
                                          "Compile",
                                          "CompileEffect",
                                          "CompileInstance",
                                          "HasSpecialBindType",
                                          "SetDefaultEffectCompiled",
                                          "SetDefaultEffectInstanceCompiled",
                                          ".ctor",
                                          "Init",
                                          "OnStartUp",
                                          "LoadConfigFinish",
                                          "LoadAllConfigs",
                                          "OnUpdate",
                                          "CompileImmediate",
                                          "GetOrCreateEffectConfig",
                                          "GetEffectSetting",
                                          "ReloadEffect",
                                          "OpenEffectConfig",
                                          "PlayScreenEffect",
                                          "RegisterEffect",
                                          "UnRegisterEffect",
                                          "GetEffectBase",
                                          "DeleteEffect",
                                          "ClearAllEffect",
                                          "ShakeCamera",
                                          "GetEffectFixDirAngle",
                                          "SetRotateCamView",
                                          "GetRotateCamView",
                                          "GetEffectRoot",
                                          "CreateEffectModel",
                                          "CreateEffect",
                                          "CreateSingleEffectModel",
                                          "CreateSkillModelEffect",
                                          "PlayEffect",
                                          "CreateBulletEffect",
                                          "CreateScreenEffect",
                                          "CastModelEffect",
                                          "SetEffectInstancePlayDead",
                                          "RestartEffect",
                                          "SetEffectRenderMaskRange",
                                          "SetAnyPlayerEffectLayerByID",
                                          "GetEffectResourceType",
                                          "EffectCount",
                                          "EffectsCreated",
                                          "EffectsEnded",
                                          "EffectConfigName"};

    void Init() override;

private:
    friend class SignleBase<CEffectManager>;
    CEffectManager();

    // One entry of the per-frame pass: the effect as it was registered when the pass began.
    struct WalkEntry {
        EffectBase* effect;
        uint32_t id;
        uint64_t use;
    };
    std::vector<WalkEntry> m_walk;  // reused every frame, so a steady pass allocates nothing
    bool m_walking = false;
    uint64_t m_created = 0;
    uint64_t m_ended = 0;
    // The shared part of the creations: the root object under the effect root on the "Player"
    // layer, a pooled effect holding it, its configuration name and record.
    SkillModelEffect* BuildEffect(const std::string& name, std::shared_ptr<const EFFECT_COMPLIED> ec);
};
