#pragma once
// The one owner of the live effects: the effect list "effectconfig.txt" and its compiled records
// (a batch of files per frame), the registry of live effects by id with the per-frame pass over
// them, the camera shakes addressed to the scripts, and the compiler of the effect configuration
// files (CEffectManagerCompile.cpp).
//
// Not built yet, since they make or steer live effects with instances (which wait for the model
// runtime): the creations (CreateEffectModel, CreateEffect, CreateSingleEffectModel,
// CreateSkillModelEffect, PlayEffect, CreateBulletEffect, CreateScreenEffect), CastModelEffect,
// SetEffectInstancePlayDead, RestartEffect, SetEffectRenderMaskRange,
// SetAnyPlayerEffectLayerByID and GetEffectResourceType. The creations find their record with
// CompileImmediate(EffectConfigName(name)) and end with RegisterEffect.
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
#include "lua/LuaPatch.h"

class CCfgFileLoader;
class EffectBase;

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
    size_t EffectCount() const { return m_lstEffectBase.size(); }

    // Callbacks 40 and 41 with the effect record's shakes; nothing without an effect or record.
    void ShakeCamera(EffectBase* pEffect, uint32_t roleID);
    // The effect's fixed direction, less a half turn while the camera view is turned; 0 for null.
    float GetEffectFixDirAngle(EffectBase* pEffect);
    void SetRotateCamView(bool value);
    bool GetRotateCamView();
    // Parent of every effect's root object: "skillEffectRoot", made on first use and kept across
    // scene loads.
    Transform* GetEffectRoot();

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
                                          "GetEffectRoot"};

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
};
