#pragma once
// The layered animation component: a playable graph of its own on the model's object, whose layer
// mixer feeds the object's animator. Each layer is a state table (CvornMdxAnimCtrlPlayable) with
// an optional avatar mask; layer 0 is the base, higher layers lie over the lower ones within their
// masks. Callers address every operation to a layer by index. The states of each layer are loaded
// from a per-layer list of (clip, name) entries when the component first runs; the task
// controllers configure layers, masks and lists before that. Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/PlayableGraph.h"
#include "model_runtime/CvornMdxAnimCtrlPlayable.h"

class CvornMdxAnimCtrl;

// One entry of a layer's state list.
struct EditorState {
    WeakRef<AnimationClip> clip;
    std::string name = "Default";
    bool defaultState = true;
};

// A layer's state list; a missing list is read as one default entry without a clip.
struct EditorStateManager {
    std::optional<std::vector<EditorState>> states;
};

// The public view of one state of a layer (an invalid one throws as its handle does).
class State {
public:
    virtual ~State() = default;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool isValid() const = 0;
    virtual float time() const = 0;
    virtual void setTime(float t) = 0;
    virtual float normalizedTime() const = 0;
    virtual void setNormalizedTime(float t) = 0;
    virtual float speed() const = 0;
    virtual void setSpeed(float s) = 0;
    virtual std::string name() const = 0;
    virtual void setName(std::optional<std::string> name) = 0;
    virtual float weight() const = 0;
    virtual void setWeight(float w) = 0;
    virtual float length() const = 0;
    virtual AnimationClip* clip() const = 0;
    virtual WrapMode wrapMode() const = 0;
    virtual void setWrapMode(WrapMode w) = 0;
};

// A state of a layer through its handle; writes that set a state going also start the graph.
class StateImpl : public State {
public:
    StateImpl(StateHandle handle, CvornMdxAnimCtrl* component)
        : m_StateHandle(handle), m_Component(component) {}
    bool enabled() const override { return m_StateHandle.enabled(); }
    void setEnabled(bool on) override;
    bool isValid() const override { return m_StateHandle.IsValid(); }
    float time() const override { return m_StateHandle.time(); }
    void setTime(float t) override;
    float normalizedTime() const override { return m_StateHandle.normalizedTime(); }
    void setNormalizedTime(float t) override;
    float speed() const override { return m_StateHandle.speed(); }
    void setSpeed(float s) override;
    std::string name() const override { return m_StateHandle.name(); }
    void setName(std::optional<std::string> name) override { m_StateHandle.setName(std::move(name)); }
    float weight() const override { return m_StateHandle.weight(); }
    void setWeight(float w) override;
    float length() const override { return m_StateHandle.length(); }
    AnimationClip* clip() const override { return m_StateHandle.clip(); }
    WrapMode wrapMode() const override { return m_StateHandle.wrapMode(); }
    void setWrapMode(WrapMode w) override { m_StateHandle.setWrapMode(w); }

    StateHandle m_StateHandle;
    WeakRef<CvornMdxAnimCtrl> m_Component;

private:
    void Kick();
};

class StateViewEnumerator {
public:
    StateViewEnumerator(CvornMdxAnimCtrl* owner, StateEnumerator impl, bool empty = false)
        : m_Owner(owner), m_Impl(impl), m_Empty(empty) {}
    bool MoveNext() { return !m_Empty && m_Impl.MoveNext(); }
    void Reset() {
        if (!m_Empty) m_Impl.Reset();
    }
    std::unique_ptr<State> Current() const;
    WeakRef<CvornMdxAnimCtrl> m_Owner;
    StateEnumerator m_Impl;
    bool m_Empty;  // over a layer that does not exist
};

class StateViewEnumerable {
public:
    StateViewEnumerable(CvornMdxAnimCtrl* owner, int32_t layerIndex)
        : m_Owner(owner), layerIndex(layerIndex) {}
    // Over no states when the component or the layer is gone.
    StateViewEnumerator GetEnumerator() const;
    WeakRef<CvornMdxAnimCtrl> m_Owner;
    int32_t layerIndex;
};

struct LayerState {
    std::string name;
    Playable playable;  // the layer's script playable; its behaviour is the layer's table
    int32_t index = 0;
    CvornMdxAnimCtrlPlayable* Table() const {
        return dynamic_cast<CvornMdxAnimCtrlPlayable*>(playable.behaviour());
    }
};

class LayerStateManager {
public:
    // Makes the layer mixer the animator's source and plays the graph.
    LayerStateManager(PlayableGraph graph, Playable layerMixer, Animator* animator);

    void AddLayerState(LayerState layerState);
    bool Play(int32_t layerIndex, const std::string& animation);
    LayerState* GetLayerState(int32_t index);
    LayerState* GetLayerState(const std::string& name);
    void RemoveLayerState(int32_t layerIndex);
    void RemoveLayerState(const LayerState* layerState);
    bool AddClip(int32_t layerIndex, AnimationClip* clip, const std::string& name);

    std::vector<LayerState> m_LayerStates;
    PlayableGraph m_Graph;
    Playable m_LayerMixer;
    WeakRef<Animator> m_Animator;
};

class CvornMdxAnimCtrl : public Behaviour {
    ENGINE_COMPONENT(CvornMdxAnimCtrl)
    ENGINE_CLONEABLE(CvornMdxAnimCtrl)
public:
    CvornMdxAnimCtrl() = default;
    // A template copy keeps the configuration and starts uninitialised, with a graph of its own.
    CvornMdxAnimCtrl(const CvornMdxAnimCtrl& other);
    ~CvornMdxAnimCtrl() override;

    void AddClip(AnimationClip* clip, const std::string& newName, int32_t layerIndex);
    void AddState(int32_t layerIndex, AnimationClip* clip, const std::string& name);
    void RemoveState(int32_t layerIndex, const std::string& name);
    // A null clip throws std::invalid_argument "clip".
    void RemoveClip(AnimationClip* clip, int32_t layerIndex);
    // Plays the default state on every layer when playing automatically; always answers false.
    bool Play(int32_t layerIndex);
    bool Play(int32_t layerIndex, const std::string& stateName, float speed);
    // Always at speed 1.
    void CrossFade(int32_t layerIndex, const std::string& stateName, float fadeLength);
    void CrossFadeQueued(int32_t layerIndex, const std::string& stateName, float fadeLength,
                         QueueMode queueMode);
    void PlayQueued(const std::string& stateName, QueueMode queueMode, int32_t layerIndex);
    void Blend(int32_t layerIndex, const std::string& stateName, float targetWeight, float fadeLength);
    void Stop();
    void Stop(int32_t layerIndex);
    void Stop(int32_t layerIndex, const std::string& stateName);
    void Rewind(int32_t layerIndex);
    void Rewind(const std::string& stateName, int32_t layerIndex);
    void Sample();
    bool IsPlaying(int32_t layerIndex, const std::string& stateName);
    bool isPlaying();
    int32_t GetClipCount(int32_t layerIndex);
    std::unique_ptr<State> GetState(const std::string& stateName, int32_t layerIndex);
    std::unique_ptr<State> operator[](const std::string& name) { return GetState(name, 0); }
    StateViewEnumerable GetStates(int32_t layerIndex) { return StateViewEnumerable(this, layerIndex); }
    // True when the component is not initialised or the layer does not exist.
    bool CheckLayerStatesIsDone(const std::string& Aniname, int32_t layerIndex);
    void GetAnimationClips(std::vector<AnimationClip*>& results) const;
    void RebuildStates(int32_t layerIndex);
    // For a layer's done callback: stops the graph (nothing subscribes it).
    void OnPlayableDone();
    // Destroys the graph; the next first run initialises again.
    void Reset();
    // Plays the graph once (the start preamble of the operations).
    void Kick();

    // Properties.
    Animator* animator();
    const std::string& KDefaultStateName() const { return kDefaultStateName; }
    void setKDefaultStateName(std::string n) { kDefaultStateName = std::move(n); }
    bool animatePhysics() const { return m_AnimatePhysics; }
    void setAnimatePhysics(bool on);
    AnimatorCullingMode cullingMode();
    void setCullingMode(AnimatorCullingMode m);
    bool ReadyToUse() const { return b_ReadyToUse; }
    bool playAutomatically() const { return m_PlayAutomatically; }
    void setPlayAutomatically(bool on) { m_PlayAutomatically = on; }
    AnimationClip* clip() const { return m_Clip.get(); }
    // Refuses a legacy clip (std::invalid_argument).
    void setClip(AnimationClip* clip);
    WrapMode wrapMode() const { return m_WrapMode; }
    void setWrapMode(WrapMode w) { m_WrapMode = w; }
    int32_t Layers() const { return m_Layers; }
    void setLayers(int32_t n) { m_Layers = n; }

    // The layer's table, or null (uninitialised, or no such layer).
    CvornMdxAnimCtrlPlayable* Layer(int32_t layerIndex);

    std::string kDefaultStateName;
    PlayableGraph m_Graph;
    std::unique_ptr<LayerStateManager> m_LayerStateManager;
    WeakRef<Animator> m_Animator;
    bool m_Initialized = false;
    bool m_IsPlaying = false;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    AnimatorCullingMode m_CullingMode = AnimatorCullingMode::CullUpdateTransforms;
    WrapMode m_WrapMode = WrapMode::Default;
    WeakRef<AnimationClip> m_Clip;
    std::vector<EditorStateManager> m_StatesList;  // property StatesList
    int32_t m_Layers = 1;
    // Entry i: the mask of layer i (null for none); a missing array makes no layers.
    std::optional<std::vector<std::shared_ptr<AvatarMask>>> m_AvatarMask;  // property Avatar_Mask
    bool b_ReadyToUse = false;

    void onStarted() override;
    void onEnabled() override;
    void onDisabled() override;
    void onDestroyed() override;

private:
    static void LegacyClipCheck(AnimationClip* clip);
    void Initialize();
    void AnimatorOn();
};
