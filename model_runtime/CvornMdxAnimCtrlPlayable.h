#pragma once
// The state table of one layer of the layered animation component: named clip states that play,
// cross-fade, blend, queue and stop, with weights faded every frame and written, normalised, into
// the layer's mixer. It is the behaviour of a script playable in the component's graph; the
// playable's one input is the mixer, whose port i is fed by the clip playable of slot i. Queued
// plays run on temporary copies of a state ("<name>Queued Clone") that are removed once they stop.
// Main thread only.
#include <cstdint>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/ClipState.h"
#include "engine/PlayableGraph.h"

class CvornMdxAnimCtrlPlayable;

// The public view of one state. Every operation of an invalid view throws std::logic_error
// "This StateHandle is not valid".
class IState {
public:
    virtual ~IState() = default;
    virtual bool IsValid() const = 0;
    virtual bool enabled() const = 0;
    virtual void setEnabled(bool on) = 0;
    virtual float time() const = 0;
    virtual void setTime(float t) = 0;
    virtual float normalizedTime() const = 0;
    virtual void setNormalizedTime(float t) = 0;
    virtual float speed() const = 0;
    virtual void setSpeed(float s) = 0;
    virtual std::string name() const = 0;
    // No name (nullopt) throws std::invalid_argument "A null string is not a valid name".
    virtual void setName(std::optional<std::string> name) = 0;
    virtual float weight() const = 0;
    // A negative weight throws std::invalid_argument "Weights cannot be negative" (a NaN one too).
    virtual void setWeight(float w) = 0;
    virtual float length() const = 0;
    virtual AnimationClip* clip() const = 0;
    virtual WrapMode wrapMode() const = 0;
    virtual void setWrapMode(WrapMode w) = 0;
};

// A handle to one state: valid while its slot holds a state whose clip playable is still the one
// the handle was made for, so a handle to a removed state stays invalid when its slot is reused.
// The owner is held by its own playable, so a handle outlives its graph safely.
class StateHandle : public IState {
public:
    StateHandle() = default;
    StateHandle(Playable owner, int32_t index, Playable target)
        : m_Parent(owner), m_Index(index), m_Target(target) {}

    Playable m_Parent;  // the owning layer's playable
    int32_t m_Index = -1;
    Playable m_Target;

    CvornMdxAnimCtrlPlayable* Owner() const;
    bool IsValid() const override;
    bool enabled() const override;
    void setEnabled(bool on) override;
    float time() const override;
    void setTime(float t) override;
    float normalizedTime() const override;
    void setNormalizedTime(float t) override;
    float speed() const override;
    void setSpeed(float s) override;
    std::string name() const override;
    void setName(std::optional<std::string> name) override;
    float weight() const override;
    void setWeight(float w) override;
    float length() const override;
    AnimationClip* clip() const override;
    WrapMode wrapMode() const override;
    void setWrapMode(WrapMode w) override;

    bool operator==(const StateHandle& o) const {
        return m_Parent == o.m_Parent && m_Index == o.m_Index && m_Target == o.m_Target;
    }

private:
    struct StateInfo& Checked() const;
};

// One clip state (a slot of the table).
struct StateInfo {
    bool m_Enabled = false;
    int32_t m_Index = 0;
    std::string m_StateName;
    bool m_Fading = false;
    float m_Time = 0.0f;
    float m_TargetWeight = 0.0f;
    float m_Weight = 0.0f;
    float m_FadeSpeed = 0.0f;
    WeakRef<AnimationClip> m_Clip;
    Playable m_Playable;
    WrapMode m_WrapMode = WrapMode::Default;
    bool m_IsClone = false;
    bool m_ReadyForCleanup = false;
    StateHandle m_ParentState;
    bool m_WeightDirty = false;
    bool m_EnabledDirty = false;
    bool m_TimeIsUpToDate = false;
    // A play-once state that reached its end stays done (for isDone) until it plays again: its
    // stop clears the playable's done flag, and a controller that looks only in a later frame
    // would otherwise wait for it for good.
    bool m_Finished = false;

    // Play-once: the default wrap mode plays once too.
    bool PlaysOnce() const { return m_WrapMode == WrapMode::Once || m_WrapMode == WrapMode::Default; }
    void Enable();
    void Disable();
    void ForceWeight(float w);
    float GetTime();
    void SetTime(float t);
    float ClipLength() const;
    void Stop();
};

// The table: slots that may be empty; a state's index is its slot and its mixer port.
struct StateManagement {
    std::vector<std::optional<StateInfo>> m_States;
    int32_t m_Count = 0;

    StateInfo* At(int32_t index) {
        return index >= 0 && index < m_Count && m_States[static_cast<size_t>(index)]
                   ? &*m_States[static_cast<size_t>(index)]
                   : nullptr;
    }
    StateInfo* Find(const std::string& name);
    StateInfo& InsertState();
    void RemoveState(int32_t index);
};

struct QueuedState {
    StateHandle state;
    float fadeTime = 0.0f;
};

// Enumerates the non-empty slots; every step (and Reset) after the table changed throws
// std::logic_error "The collection has been modified, this Enumerator is invalid".
class StateEnumerator {
public:
    StateEnumerator(Playable owner, int32_t version) : m_Owner(owner), m_Version(version) {}
    bool MoveNext();
    void Reset();
    // Throws std::logic_error "Enumerator is invalid" off the slots or on an empty slot.
    StateHandle Current() const;

    Playable m_Owner;
    int32_t m_Index = -1;
    int32_t m_Version = 0;

private:
    CvornMdxAnimCtrlPlayable* CheckedOwner() const;
};

class StateEnumerable {
public:
    explicit StateEnumerable(Playable owner) : m_Owner(owner) {}
    StateEnumerator GetEnumerator() const;
    Playable m_Owner;
};

class CvornMdxAnimCtrlPlayable : public PlayableBehaviour {
public:
    CvornMdxAnimCtrlPlayable() = default;

    // Names are the state names of this layer; false means nothing was done.
    bool AddClip(AnimationClip* clip, const std::string& name);
    bool RemoveClip(const std::string& name);
    bool RemoveClip(AnimationClip* clip);
    bool Play(const std::string& name, float speed);
    bool PlayQueued(const std::string& name, QueueMode queueMode);
    bool Crossfade(const std::string& name, float time, float speed);
    bool CrossfadeQueued(const std::string& name, float time, QueueMode queueMode);
    bool Blend(const std::string& name, float targetWeight, float time);
    bool Stop(const std::string& name);
    bool StopAll();
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name);
    void Rewind();
    void Rewind(const std::string& name);
    std::optional<StateHandle> GetState(const std::string& name);
    StateEnumerable GetStates() const { return StateEnumerable(m_ActualPlayable); }
    int32_t GetClipCount() const;
    bool isDone(const std::string& name);
    bool keepStoppedPlayablesConnected() const { return m_KeepStoppedPlayablesConnected; }
    void setKeepStoppedPlayablesConnected(bool on) { m_KeepStoppedPlayablesConnected = on; }
    void UpdateStoppedPlayablesConnections();
    Playable self() const { return m_ActualPlayable; }
    Playable playable() const { return m_ActualPlayable; }
    PlayableGraph graph() const { return m_ActualPlayable.graph(); }
    Playable GetInput(int32_t index) const;

    // Slots in order, for views and tools (empty slots are null).
    int32_t SlotCount() const { return m_States.m_Count; }
    StateInfo* Slot(int32_t index) { return m_States.At(index); }

    void onPlayableCreate(Playable self) override;
    void prepareFrame(Playable self, const FrameData& info) override;
    void onGraphStop(Playable self) override;

    std::list<QueuedState> m_StateQueue;
    StateManagement m_States;
    bool m_KeepStoppedPlayablesConnected = true;
    Playable m_ActualPlayable;
    Playable m_Mixer;
    // Raised when the layer turns done; may be empty.
    std::function<void()> onDone;
    int32_t m_StatesVersion = 0;

private:
    friend class StateHandle;
    StateInfo& CreateState(AnimationClip* clip, const std::string& name);
    void RemoveStateAt(int32_t index);
    void PlayByIndex(int32_t index, float speed);
    void CrossfadeByIndex(int32_t index, float time, float speed);
    void SetupFade(StateInfo& s, float targetWeight, float time);
    void BlendByIndex(int32_t index, float targetWeight, float time);
    void StopByIndex(int32_t index);
    void StopOne(StateInfo& s);
    void QueueByIndex(int32_t index, float fadeTime, QueueMode queueMode, bool crossfade);
    void DropClones(int32_t index);
    StateInfo& MakeClone(int32_t index);
    StateHandle HandleOf(const StateInfo& s) const {
        return StateHandle(m_ActualPlayable, s.m_Index, s.m_Playable);
    }
    bool ConnectState(StateInfo& s);
    void DisconnectState(StateInfo& s);
    void QueuePass();
    float RemainingTime();
    void StatePass(float delta);
    void LayerDoneTest();
    void CleanClones();
    StateInfo* FindState(const std::string& name) { return m_States.Find(name); }
};
