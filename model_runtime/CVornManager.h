#pragma once
// The model component on the root of every hero, monster, bullet and effect model, built from a
// model file or copied from a template. Units and effect instances drive the model only through
// it: the action list, the choice of the animation driver, play requests, attach points, the
// per-step pass that hands the current frame to the frame-keyed tracks, and the looks (material
// effects, tint, material swaps), particles, trails and bounds. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/eEffectBindPart.h"

#include "engine/AnimationClip.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Routine.h"
#include "engine/Vector3.h"
#include "engine/Vector4.h"
#include "lua/LuaPatch.h"
#include "model_runtime/ICvornMdxAnimationInterface.h"

class ClientCharacter;
class LegacyAnimation;
class Material;
class ParticleSystem;
class SceneObject;
class SkinnedMeshRenderer;
class Texture2D;
class TrailRenderer;
class Transform;

// --- What the model component asks of the parts below it. Each part's component implements the
// matching interface; the model component finds them (inactive ones included) once, at creation.

// A frame-keyed track owner (mesh, particle or ribbon owner). The frame pass calls the mesh owners,
// then the particle owners, then the ribbon owners, only when the frame changed.
class IVornModelTrack {
public:
    enum TrackKind : int32_t { kMeshTrack = 0, kParticleTrack = 1, kRibbonTrack = 2 };
    virtual ~IVornModelTrack() = default;
    virtual TrackKind VornTrackKind() const = 0;
    // The model's root object, given once at creation (particle owners and their track take their
    // render layer from it). Not called for other kinds.
    virtual void VornSetRoot(SceneObject* root) {}
    // The model finished start-up: a mesh owner runs its start step again (rebuilds its track
    // lists); a particle owner's track runs Start(false, -1) (stopped, burst flag cleared).
    virtual void VornModelStarted() {}
    // An action begins (the begin callback of a request): a particle owner's track runs
    // Start(true, key) with key the action's first frame (1 when the model lacks the action).
    virtual void VornActionBegin(int32_t key) {}
    // The current frame changed: a mesh owner runs FrameUpdateR(frame, its own visibility switch),
    // a particle owner FrameUpdate(frame, action), a ribbon owner FrameUpdate(frame).
    virtual void VornFrame(int32_t frame, const std::string& action) = 0;
};

// A material switcher of a mesh (CVornEffectMeshMaterialChange).
class IVornMaterialChange {
public:
    virtual ~IVornMaterialChange() = default;
    // Swaps the renderer's material to its material number index; answers the renderer's new
    // material, or null when nothing was swapped.
    virtual Material* VornChangeMaterials(int32_t index) = 0;
};

// A material effect child (MatEffectBase).
class IVornMatEffect {
public:
    virtual ~IVornMatEffect() = default;
    virtual void OnInit() = 0;
    virtual void Clear() = 0;
    virtual void EnableMatEffect(uint32_t mattype) = 0;
    virtual void DisableMatEffect(uint32_t mattype) = 0;
    virtual void SetMatProperty(const std::string& name, float value) = 0;
    virtual void SetMatProperty(const std::string& name, const Color& value) = 0;
    virtual void SetMatProperty(const std::string& name, const Vector4& value) = 0;
    virtual void SetMatProperty(const std::string& name, int32_t value) = 0;
};

// A show-or-hide tool child (ShowOrHideTool).
class IVornShowOrHide {
public:
    virtual ~IVornShowOrHide() = default;
    virtual void Init() = 0;
    virtual void SetNowAnimation(const std::string& anim) = 0;
};

// A dynamic-bone status child (DynamicBonesStatusInfo).
class IVornDynamicBonesStatus {
public:
    virtual ~IVornDynamicBonesStatus() = default;
    virtual void InitPlayerID(ClientCharacter* unit) = 0;
    virtual void RefreshStatus() = 0;
};

// A custom bone group member (CustomDBGroupName).
class IVornCustomGroup {
public:
    virtual ~IVornCustomGroup() = default;
    virtual const std::string& VornGroupName() const = 0;
};

class CVornManager : public Behaviour {
    ENGINE_COMPONENT(CVornManager)
    ENGINE_CLONEABLE(CVornManager)

public:
    enum EnumResourceType : int32_t { FROMDATA = 0, FROMPREFAB = 1 };

    // One action of the model: frames at 30 per second.
    struct AniSquene {
        std::string _AniName;
        int32_t startFrame = 0;
        int32_t EndFrame = 0;
        WeakRef<AnimationClip> _Clip;  // shared asset; none on GPU-skinned models
        // Carried to units and scripts; nothing here fills them.
        int32_t HitPoint = 0;
        int32_t m_npBladeRibbonStartFrameId = 0;
        int32_t m_npBladeRibbonEndFrameId = 0;
    };

    struct MatInfo {
        WeakRef<Material> mat;
        Color defultColor{0, 0, 0, 0};
        int32_t type = 0;  // 0 "_TintColor", 1 "_Color", 2 "_BaseColor"
    };

    enum StrMatChangeType : int32_t { efloat = 0, eTexture = 1, eVector3 = 2 };
    struct StrMatChange {
        std::string _key;
        StrMatChangeType _type = efloat;
        float _fValue = 0;
        WeakRef<Texture2D> _texValue;
        Vector3 _Vec3Value;
    };

    // Every patchable operation, in the order of the table below.
    enum PatchOp : int {
        kCtor,
        kbeReadyToUse,
        kSetLoadFinish,
        kIsPrefab,
        kInitModelRotation,
        kInitModelRotation_xyz,
        kInitDynamicBonesStatusInfo,
        kRefreshDynamicBonesStatusInfo,
        kOnRelease,
        kInitAnimation,
        kGetAniSquene,
        kIsValidAnimate,
        kgetAnimList,
        kGetFramCount,
        kGetClipAnimLength,
        kSetAnimation,
        kSetAnimCrossFade,
        kSetAnimImmediate,
        kPushAnimation,
        kClearAnim,
        kSetDefaultAnim,
        kGetDefaultAnim,
        kSetReplaceAnimation,
        kGetCurAnim,
        kGetCurrentAnimTime,
        kGetCurrnetAnimNormalizedTime,
        kgetCurrentAnimSpeed,
        kgetCurrentUpperAnimSpeed,
        kgetCurrentLowAnimSpeed,
        ksetCurrentAnimSpeed,
        ksetCurrentUpperAnimSpeed,
        ksetCurrentLowAnimSpeed,
        kOnReStartOtherComponentByAnimation,
        kGetBindPart,
        kGetBondTransByName,
        kResetMatEffect,
        kToggleMatEffect,
        kSetMatProperty_float,
        kSetMatProperty_color,
        kSetMatProperty_vector,
        kSetMatProperty_int,
        kSetModelColor,
        kChangeMaterials,
        kSetMistTexture,
        kChangePartShow,
        kSetCustomGroupRender,
        kSetShowOrHideRefresh,
        kChangeAllParticleSpeed,
        kStopAllParticle,
        kClearAllTrailRenderer,
        kSynchronizeAABB,
        kFixedUpdate,
    };
    static inline LuaPatchTableOf s_patch{"CVornManager",
                                          "ctor",
                                          "beReadyToUse",
                                          "SetLoadFinish",
                                          "IsPrefab",
                                          "InitModelRotation",
                                          "InitModelRotation_xyz",
                                          "InitDynamicBonesStatusInfo",
                                          "RefreshDynamicBonesStatusInfo",
                                          "OnRelease",
                                          "InitAnimation",
                                          "GetAniSquene",
                                          "IsValidAnimate",
                                          "getAnimList",
                                          "GetFramCount",
                                          "GetClipAnimLength",
                                          "SetAnimation",
                                          "SetAnimCrossFade",
                                          "SetAnimImmediate",
                                          "PushAnimation",
                                          "ClearAnim",
                                          "SetDefaultAnim",
                                          "GetDefaultAnim",
                                          "SetReplaceAnimation",
                                          "GetCurAnim",
                                          "GetCurrentAnimTime",
                                          "GetCurrnetAnimNormalizedTime",
                                          "getCurrentAnimSpeed",
                                          "getCurrentUpperAnimSpeed",
                                          "getCurrentLowAnimSpeed",
                                          "setCurrentAnimSpeed",
                                          "setCurrentUpperAnimSpeed",
                                          "setCurrentLowAnimSpeed",
                                          "OnReStartOtherComponentByAnimation",
                                          "GetBindPart",
                                          "GetBondTransByName",
                                          "ResetMatEffect",
                                          "ToggleMatEffect",
                                          "SetMatProperty_float",
                                          "SetMatProperty_color",
                                          "SetMatProperty_vector",
                                          "SetMatProperty_int",
                                          "SetModelColor",
                                          "ChangeMaterials",
                                          "SetMistTexture",
                                          "ChangePartShow",
                                          "SetCustomGroupRender",
                                          "SetShowOrHideRefresh",
                                          "ChangeAllParticleSpeed",
                                          "StopAllParticle",
                                          "ClearAllTrailRenderer",
                                          "SynchronizeAABB",
                                          "FixedUpdate"};

    CVornManager();
    ~CVornManager() override;

    // --- Fields that carry behaviour (the template settings first; see the copy constructor).
    int32_t _ResourceType = FROMPREFAB;
    std::function<void(SceneObject*)> _onloaded;
    WeakRef<LegacyAnimation> _Animal;
    const AniSquene* _AniOne = nullptr;  // points into _AniManeger; refreshed each frame pass
    int32_t FrameCount = 0;
    int32_t CurFrame = 0;
    int32_t LastFrame = -1;
    int32_t nNumCount = -1;
    std::vector<AniSquene> _AniManeger;
    bool _buildcomplate = false;
    bool updateBoxCollider = false;
    std::vector<WeakRef<SkinnedMeshRenderer>> _SkinMesh;
    std::vector<WeakRef<ParticleSystem>> allparticleSystems;
    std::vector<WeakRef<TrailRenderer>> allTrailRenderer;
    std::vector<MatInfo> matInfos;
    bool matInfosBuilt = false;
    int64_t _starttime = 0;
    bool isInit = false;
    bool bInitAnimation = false;
    std::unordered_map<std::string, WeakRef<Transform>> m_bindTransDic;
    WeakRef<Transform> _bindbonespart[eEffectBindPartMax];
    bool bUpdateFrame = true;
    std::unordered_map<std::string, std::vector<WeakRef<Transform>>> m_customBoneDic;
    bool _trailstart = false;
    int32_t _lastframeindex = -1;
    std::string tempDefultAnim;
    std::string recodeDefultAnimName;
    bool bUpdateTrail = true;
    Vector3 lastPosition;
    bool bCheckTrail = false;

    // The driver (also the property CvornMdx); null once its component is gone.
    ICvornMdxAnimationInterface* CvornMdx() const;
    void SetCvornMdx(ICvornMdxAnimationInterface* driver);

    // --- Set-up and readiness.
    bool beReadyToUse();
    // Ready: runs callback(null) at once. Otherwise stores it for the end of start-up (replacing
    // a stored one; an empty callback clears it).
    void SetLoadFinish(std::function<void(SceneObject*)> callback);
    bool IsPrefab();
    void InitModelRotation(Transform* t);
    void InitModelRotation(Transform* t, float x, float y, float z);
    void InitDynamicBonesStatusInfo(ClientCharacter* unit);
    void RefreshDynamicBonesStatusInfo();
    void OnRelease();
    // The animation set-up: driver choice, legacy component, action list, states, default action.
    // Runs once per component.
    void InitAnimation();

    // --- Actions.
    const AniSquene* GetAniSquene(std::string_view name);
    bool IsValidAnimate(std::string_view name);
    std::vector<std::string> getAnimList();
    int32_t GetFramCount();
    float GetClipAnimLength(std::string_view statename);
    // Replaces the action list (the importer and the GPU-skinned driver fill it).
    void SetAniSquenes(std::vector<AniSquene> actions) {
        _AniManeger = std::move(actions);
        nNumCount = -1;
        _AniOne = nullptr;
    }

    // --- Play requests.
    void SetAnimation(const std::string& name, int32_t animtype, int32_t bloop, uint32_t uPlayerMode,
                      float starttime, float _speed, float blendingRatio, SPlayTask::AnimCallBack callback);
    void SetAnimCrossFade(const std::string& name, float Duratetime, int32_t animtype, int32_t bloop,
                          uint32_t uPlayerMode, float _speed);
    void SetAnimImmediate(const std::string& name, int32_t animtype, int32_t bloop, uint32_t uPlayerMode,
                          float _speed, SPlayTask::AnimCallBack callback);
    void PushAnimation(std::unique_ptr<SPlayTask> playTask);
    void ClearAnim();
    void SetDefaultAnim(const std::string& name);
    std::string GetDefaultAnim();
    void SetReplaceAnimation();
    std::string GetCurAnim();
    float GetCurrentAnimTime();
    float GetCurrnetAnimNormalizedTime();
    float getCurrentAnimSpeed();
    float getCurrentUpperAnimSpeed();
    float getCurrentLowAnimSpeed();
    void setCurrentAnimSpeed(float speed, bool isforceZero = false);
    void setCurrentUpperAnimSpeed(float speed, bool isforceZero = false);
    void setCurrentLowAnimSpeed(float speed, bool isforceZero = false);
    // The begin callback of requests: restarts the particle tracks for that action. Always 1.
    int32_t OnReStartOtherComponentByAnimation(const std::string& strActionName);

    // --- Attach points and look-ups.
    Transform* GetBindPart(int32_t index);
    Transform* GetBondTransByName(std::string_view name);
    static Transform* DeepFindChild(Transform* parent, std::string_view targetName);
    // Despite the name, compares exactly (case-sensitive), as callers rely on.
    static Transform* DeepFindChildIgnoreCase(Transform* parent, std::string_view targetName);
    static Transform* DeepFindChildContains(Transform* parent, std::string_view targetName);

    // --- Looks.
    void ResetMatEffect();
    void ToggleMatEffect(uint32_t mattype, bool isEnable);
    void SetMatProperty(const std::string& name, float value);
    void SetMatProperty(const std::string& name, const Color& value);
    void SetMatProperty(const std::string& name, const Vector4& value);
    void SetMatProperty(const std::string& name, int32_t value);
    void SetModelColor(const Color& color, float fTransparent);
    void ChangeMaterials(int32_t index, const std::vector<StrMatChange>& strMats);
    void SetMistTexture(Texture2D* texture);
    void ChangePartShow(const std::string& name, bool show);
    void SetCustomGroupRender(const std::string& name, bool isShow);
    void SetShowOrHideRefresh(const std::string& anim);

    // --- Particles, trails, bounds.
    void ChangeAllParticleSpeed(float speed);
    void StopAllParticle();
    void ClearAllTrailRenderer(bool isEnable);
    void SynchronizeAABB(float scale);

    // The per-step pass (the engine's fixed step, at most once per rendered frame).
    void FixedUpdate();

    // What the set-up found below the model (read by tests and the looks).
    struct TrackRef {
        WeakRef<Component> component;
        IVornModelTrack* track = nullptr;
        IVornModelTrack* get() const { return component ? track : nullptr; }
    };
    template <class I>
    struct PartRef {
        WeakRef<Component> component;
        I* part = nullptr;
        I* get() const { return component ? part : nullptr; }
    };
    std::vector<TrackRef> _EffMesh, _EffParticle, _EffRibbon;
    std::vector<PartRef<IVornMatEffect>> _matEffectBases;
    std::vector<PartRef<IVornShowOrHide>> showOrHideComs;
    std::vector<PartRef<IVornDynamicBonesStatus>> dynamicBonesStatusInfos;
    std::vector<PartRef<IVornCustomGroup>> customDBGroupName;

    void onCreated() override;
    void onEnabled() override;
    void onDisabled() override;
    void onFixedStep() override;
    void remapReferences(const CloneMap& map) override;

    // A template copy takes the settings (resource kind, frame count, action list, build flag,
    // preset legacy component, box fitting and its meshes); everything else starts fresh.
    CVornManager(const CVornManager& other);

private:
    void InitBindTransform();
    void CollectChildren();
    Routine WaitReady();
    void FinishStartUp();
    void FramePass();
    // Guard shared by the play requests: a driver, and on frame-driven models a legacy component
    // and the action.
    ICvornMdxAnimationInterface* RequestDriver(std::string_view name);
    std::unique_ptr<SPlayTask> NewTask(const std::string& name, int32_t animtype, int32_t bloop,
                                       uint32_t uPlayerMode, float speed);
    SPlayTask::AnimCallBack BeginCallback();
    void BuildMatInfos();
    // Fits the box collider to the enabled meshes of _SkinMesh.
    void SynchronizeSkinBox();

    WeakRef<Component> m_driverComponent;
    ICvornMdxAnimationInterface* m_CvornMdx = nullptr;
    RoutineHandle m_waitRoutine;
};
