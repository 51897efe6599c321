/*
 * Keeps the state table of one animation layer and turns play, fade, stop and queue calls into
 * weights on a mixer of clip playables. The calls set flags, targets and weights in StateInfo, and
 * the frame pass applies them to the graph. prepareFrame starts due queue entries, moves the
 * fades, plays or pauses clips and writes normalised weights, then tests for a finished layer and
 * frees spent queue copies. A state's slot index is also its mixer input, so slots are emptied and
 * reused but not shifted. Handles and enumerators reach the table through the layer's playable and
 * check it before use.
 */
#include "model_runtime/CvornMdxAnimCtrlPlayable.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/Logger.h"
#include "engine/EngineLog.h"
#include "engine/MathUtil.h"

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Speeds reach the clip playable only when finite: an infinite one would push its time past
// every bound in one frame.
void SetPlayableSpeed(Playable p, float speed) {
    if (!std::isfinite(speed)) {
        EngineLog::error("Layered animation: a speed must be finite; the state keeps its speed");
        return;
    }
    p.setSpeed(speed);
}

// Fade times that are negative or NaN are no fade (a negative rate would move a weight away from
// its target).
float FadeTime(float t) {
    // -1 and NaN become 0, 0.3 stays 0.3, and infinity passes through. In SetupFade an infinite
    // time gives a rate of 0, so the weight stays where it is.
    return std::isfinite(t) && t > 0.0f ? t : (t == kInfinity ? t : 0.0f);
}

}  // namespace

// ---- StateInfo ----

void StateInfo::Enable() {
    // Cleared before the early return, so isDone does not report an earlier run once the state is
    // enabled again. The clip itself starts in the next StatePass, which reads the dirty flag.
    m_Finished = false;
    if (m_Enabled) return;
    m_Enabled = true;
    m_EnabledDirty = true;
}

void StateInfo::Disable() {
    if (!m_Enabled) return;
    m_Enabled = false;
    m_EnabledDirty = true;
}

// Ends a running fade by making the target equal to the weight. The mixer sees the new value at
// the next StatePass.
void StateInfo::ForceWeight(float w) {
    m_Fading = false;
    m_FadeSpeed = 0.0f;
    m_TargetWeight = w;
    m_Weight = w;
    m_WeightDirty = true;
}

// Reads the playable at most once between two clearings of the flag; prepareFrame clears it for
// each state at the start of a frame.
float StateInfo::GetTime() {
    if (!m_TimeIsUpToDate) {
        m_Time = static_cast<float>(m_Playable.time());
        m_TimeIsUpToDate = true;
    }
    return m_Time;
}

void StateInfo::SetTime(float t) {
    if (!std::isfinite(t)) {
        EngineLog::error("Layered animation: a state time must be finite; the time is kept");
        return;
    }
    m_Time = t;
    m_TimeIsUpToDate = true;
    m_Playable.setTime(t);
    // The done mark follows the time both ways: with a duration of 2, time 2 sets it and time 0.5
    // clears it.
    m_Playable.setDone(m_Playable.duration() <= t);
}

float StateInfo::ClipLength() const {
    AnimationClip* c = m_Clip.get();
    return c ? c->length() : 0.0f;
}

// Leaves the slot filled even for a copy, because StatePass still uses the state after stopping
// it; CleanClones frees the slot later in the frame.
void StateInfo::Stop() {
    m_Fading = false;
    m_FadeSpeed = 0.0f;
    m_TargetWeight = 0.0f;
    m_Weight = 0.0f;
    m_WeightDirty = true;
    Disable();
    SetTime(0.0f);
    // Must follow SetTime: a play-once clip of length 0 has duration 0, so time 0 has just marked
    // it done.
    m_Playable.setDone(false);
    if (m_IsClone) m_ReadyForCleanup = true;
}

// ---- StateManagement ----

StateInfo* StateManagement::Find(const std::string& name) {
    // The lowest slot wins when names repeat, which can happen through setName or when one state
    // is queued twice.
    for (auto& s : m_States)
        if (s && s->m_StateName == name) return &*s;
    return nullptr;
}

// Fills the lowest empty slot before growing the table. Growing may move the states, so pointers
// and references to them taken earlier must not be used after this call.
StateInfo& StateManagement::InsertState() {
    for (int32_t i = 0; i < m_Count; ++i) {
        auto& slot = m_States[static_cast<size_t>(i)];
        if (!slot) {
            slot.emplace();
            slot->m_Index = i;
            return *slot;
        }
    }
    m_States.emplace_back(std::in_place);
    m_States.back()->m_Index = m_Count;
    ++m_Count;
    return *m_States.back();
}

void StateManagement::RemoveState(int32_t index) {
    if (index < 0 || index >= m_Count) return;
    // Leaves a hole and keeps m_Count, since moving later states down would part them from their
    // mixer inputs. Loops over the slots therefore have to skip empty ones.
    m_States[static_cast<size_t>(index)].reset();
}

// ---- StateHandle ----

CvornMdxAnimCtrlPlayable* StateHandle::Owner() const {
    return dynamic_cast<CvornMdxAnimCtrlPlayable*>(m_Parent.behaviour());
}

bool StateHandle::IsValid() const {
    CvornMdxAnimCtrlPlayable* o = Owner();
    StateInfo* s = o ? o->m_States.At(m_Index) : nullptr;
    // The index alone is not enough, as the slot may have been reused; the playable tells the
    // present state from the one the handle was made for.
    return s && s->m_Playable.isValid() && s->m_Playable == m_Target;
}

StateInfo& StateHandle::Checked() const {
    if (!IsValid()) throw std::logic_error("This StateHandle is not valid");
    return *Owner()->m_States.At(m_Index);
}

bool StateHandle::enabled() const {
    return Checked().m_Enabled;
}
void StateHandle::setEnabled(bool on) {
    StateInfo& s = Checked();
    on ? s.Enable() : s.Disable();
}
float StateHandle::time() const {
    return Checked().GetTime();
}
void StateHandle::setTime(float t) {
    Checked().SetTime(t);
}
// Avoids dividing by 0 in normalised time. Half a second into a 2 second clip reads 0.25; without
// a clip it reads 0.5, the plain seconds.
static float LengthOrOne(const StateInfo& s) {
    const float len = s.ClipLength();
    return len > 0.0f ? len : 1.0f;
}
float StateHandle::normalizedTime() const {
    StateInfo& s = Checked();
    return s.GetTime() / LengthOrOne(s);
}
void StateHandle::setNormalizedTime(float t) {
    StateInfo& s = Checked();
    s.SetTime(t * LengthOrOne(s));
}
float StateHandle::speed() const {
    return static_cast<float>(Checked().m_Playable.speed());
}
void StateHandle::setSpeed(float v) {
    SetPlayableSpeed(Checked().m_Playable, v);
}
std::string StateHandle::name() const {
    return Checked().m_StateName;
}
void StateHandle::setName(std::optional<std::string> name) {
    StateInfo& s = Checked();
    if (!name) throw std::invalid_argument("A null string is not a valid name");
    // Uniqueness is not checked here, unlike in AddClip.
    s.m_StateName = std::move(*name);
}
float StateHandle::weight() const {
    return Checked().m_Weight;
}
void StateHandle::setWeight(float w) {
    StateInfo& s = Checked();
    if (w < 0.0f) throw std::invalid_argument("Weights cannot be negative");
    // A NaN weight would poison the sum every other weight of the layer is divided by.
    if (std::isnan(w)) throw std::invalid_argument("Weights cannot be NaN");
    // A running fade is not ended; it goes on from this weight towards its old target. Values
    // above 1 are fine, since StatePass divides by the layer's sum.
    s.m_Weight = w;
    s.m_WeightDirty = true;
}
float StateHandle::length() const {
    StateInfo& s = Checked();
    if (!s.m_Clip) return 0.0f;
    const float speed = static_cast<float>(s.m_Playable.speed());
    // Seconds at the present speed: a 3 second clip at speed 1.5 gives 2, and at speed 0 it would
    // not end.
    return speed == 0.0f ? kInfinity : s.ClipLength() / speed;
}
AnimationClip* StateHandle::clip() const {
    return Checked().m_Clip.get();
}
WrapMode StateHandle::wrapMode() const {
    return Checked().m_WrapMode;
}
void StateHandle::setWrapMode(WrapMode w) {
    StateInfo& s = Checked();
    s.m_WrapMode = w;
    // The clip object is changed too, so a state created from it later, including a queued copy,
    // starts with this mode. Existing states on the same clip keep their own m_WrapMode.
    if (AnimationClip* c = s.m_Clip.get()) c->setWrapMode(w);
    // The duration follows, so a state turned play-once ends at its clip's end (and one turned
    // looping or holding is not marked done there).
    s.m_Playable.setDuration(s.PlaysOnce() ? s.ClipLength() : std::numeric_limits<double>::infinity());
}

// ---- Enumerators ----

CvornMdxAnimCtrlPlayable* StateEnumerator::CheckedOwner() const {
    auto* o = dynamic_cast<CvornMdxAnimCtrlPlayable*>(m_Owner.behaviour());
    // AddClip and RemoveClip raise the version; making or freeing a queued copy does not, so a
    // walk can continue across those.
    if (!o || o->m_StatesVersion != m_Version)
        throw std::logic_error("The collection has been modified, this Enumerator is invalid");
    return o;
}

bool StateEnumerator::MoveNext() {
    CvornMdxAnimCtrlPlayable* o = CheckedOwner();
    for (int32_t i = m_Index + 1; i < o->m_States.m_Count; ++i)
        if (o->m_States.At(i)) {
            m_Index = i;
            return true;
        }
    // Parked past the last slot, so another call also answers false. With slots 0 and 2 filled,
    // the walk gives 0, then 2, then ends at 3.
    m_Index = o->m_States.m_Count;
    return false;
}

void StateEnumerator::Reset() {
    // Called for its throw: an outdated enumerator cannot be rewound into use.
    CheckedOwner();
    m_Index = -1;
}

StateHandle StateEnumerator::Current() const {
    auto* o = dynamic_cast<CvornMdxAnimCtrlPlayable*>(m_Owner.behaviour());
    StateInfo* s = o ? o->m_States.At(m_Index) : nullptr;
    if (!s) throw std::logic_error("Enumerator is invalid");
    return StateHandle(m_Owner, s->m_Index, s->m_Playable);
}

StateEnumerator StateEnumerable::GetEnumerator() const {
    auto* o = dynamic_cast<CvornMdxAnimCtrlPlayable*>(m_Owner.behaviour());
    return StateEnumerator(m_Owner, o ? o->m_StatesVersion : 0);
}

// ---- The table's operations ----

void CvornMdxAnimCtrlPlayable::onPlayableCreate(Playable self) {
    // The mixer is the layer's single input at full weight; each state later becomes one input of
    // that mixer.
    m_ActualPlayable = self;
    PlayableGraph g = self.graph();
    m_Mixer = g.createMixer(1, true);
    self.setInputCount(1);
    g.connect(m_Mixer, self, 0, 1.0f);
}

StateInfo& CvornMdxAnimCtrlPlayable::CreateState(AnimationClip* clip, const std::string& name) {
    StateInfo& s = m_States.InsertState();
    s.m_StateName = name;
    s.m_Clip = clip;
    s.m_WrapMode = clip ? clip->wrapMode() : WrapMode::Default;
    // Only a slot beyond the present inputs needs a new one. The mixer starts with 1 input, so
    // state 0 fits and state 1 raises the count to 2; a reused slot already has its input.
    if (s.m_Index == m_Mixer.inputCount()) m_Mixer.setInputCount(s.m_Index + 1);
    PlayableGraph g = graph();
    s.m_Playable = g.createClip(clip);
    s.m_Playable.setApplyFootIK(false);
    s.m_Playable.setApplyPlayableIK(false);
    if (s.PlaysOnce()) s.m_Playable.setDuration(s.ClipLength());
    // A new state is not enabled, so its time must stand still until StatePass plays it.
    s.m_Playable.pause();
    if (m_KeepStoppedPlayablesConnected) g.connect(s.m_Playable, m_Mixer, s.m_Index, 0.0f);
    return s;
}

void CvornMdxAnimCtrlPlayable::RemoveStateAt(int32_t index) {
    StateInfo* s = m_States.At(index);
    if (!s) return;
    // Copied out first because emptying the slot destroys the StateInfo that holds it. The
    // validity test below covers CleanClones, which may have destroyed the playable already.
    const Playable p = s->m_Playable;
    m_States.RemoveState(index);
    if (p.isValid()) graph().destroySubgraph(p);
}

bool CvornMdxAnimCtrlPlayable::AddClip(AnimationClip* clip, const std::string& name) {
    if (FindState(name)) return false;
    CreateState(clip, name);
    // Kept on the stack, because members cannot be read after LayerDoneTest if its callback
    // destroyed this object.
    const Playable self = m_ActualPlayable;
    LayerDoneTest();
    // The done callback may have destroyed the graph, and this layer with it.
    if (!self.isValid() || self.behaviour() != this) return true;
    ++m_StatesVersion;
    return true;
}

bool CvornMdxAnimCtrlPlayable::RemoveClip(const std::string& name) {
    StateInfo* s = FindState(name);
    if (!s) return false;
    const int32_t index = s->m_Index;
    // Takes the copies still waiting in the queue; one that is already playing is no longer there
    // and plays on.
    DropClones(index);
    ++m_StatesVersion;
    RemoveStateAt(index);
    return true;
}

// Matches by clip, so several states, and queued copies among them, can go in one call. Queue
// entries left behind fail their handle test and are dropped in QueuePass. A null clip does not
// match the states without one.
bool CvornMdxAnimCtrlPlayable::RemoveClip(AnimationClip* clip) {
    ++m_StatesVersion;
    if (!clip) return false;
    bool removed = false;
    for (int32_t i = 0; i < m_States.m_Count; ++i) {
        StateInfo* s = m_States.At(i);
        if (s && s->m_Clip.get() == clip) {
            RemoveStateAt(i);
            removed = true;
        }
    }
    return removed;
}

// Restarts one state at full weight and stops the others at once. Waiting copies are among the
// others and are removed, so a plain play also cancels the queue.
void CvornMdxAnimCtrlPlayable::PlayByIndex(int32_t index, float speed) {
    for (int32_t i = 0; i < m_States.m_Count; ++i) {
        StateInfo* s = m_States.At(i);
        if (!s) continue;
        if (i == index) {
            s->Enable();
            s->SetTime(0.0f);
            SetPlayableSpeed(s->m_Playable, speed);
            s->ForceWeight(1.0f);
        } else {
            StopByIndex(i);
        }
    }
}

void CvornMdxAnimCtrlPlayable::SetupFade(StateInfo& s, float targetWeight, float time) {
    // Weight per second: from 0.25 to 1 in 0.5 seconds is 1.5. Time 0 gives an infinite rate even
    // when the weight is already at its target, so StatePass still settles the state and stops it
    // if the target is 0.
    const float rate = time == 0.0f ? kInfinity : std::fabs(s.m_Weight - targetWeight) / time;
    // A running fade to the same target that is faster is kept.
    if (s.m_Fading && MathUtil::approximately(s.m_TargetWeight, targetWeight) && rate < s.m_FadeSpeed) return;
    s.m_FadeSpeed = rate;
    s.m_Fading = rate != 0.0f;
    s.m_TargetWeight = targetWeight;
}

// The target restarts at time 0, and every enabled state takes the given speed, including those
// fading out. Disabled states are left alone. StatePass stops a state once its fade reaches 0.
void CvornMdxAnimCtrlPlayable::CrossfadeByIndex(int32_t index, float time, float speed) {
    for (int32_t i = 0; i < m_States.m_Count; ++i) {
        StateInfo* s = m_States.At(i);
        if (!s) continue;
        if (i == index) {
            s->Enable();
            s->SetTime(0.0f);
        }
        if (s->m_Enabled) {
            SetPlayableSpeed(s->m_Playable, speed);
            SetupFade(*s, i == index ? 1.0f : 0.0f, time);
        }
    }
}

// Unlike a crossfade, this leaves the other states, the state's time and its speed as they are.
void CvornMdxAnimCtrlPlayable::BlendByIndex(int32_t index, float targetWeight, float time) {
    StateInfo* s = m_States.At(index);
    if (!s) return;
    s->Enable();
    if (time == 0.0f)
        s->ForceWeight(targetWeight);
    else
        SetupFade(*s, targetWeight, time);
}

void CvornMdxAnimCtrlPlayable::StopOne(StateInfo& s) {
    s.Stop();
}

void CvornMdxAnimCtrlPlayable::StopByIndex(int32_t index) {
    StateInfo* s = m_States.At(index);
    if (!s) return;
    // A copy has no use once stopped, so its slot is freed here. This also ends the recursion
    // through DropClones after one level.
    if (s->m_IsClone) {
        RemoveStateAt(index);
        return;
    }
    StopOne(*s);
    DropClones(index);
}

void CvornMdxAnimCtrlPlayable::DropClones(int32_t index) {
    for (auto it = m_StateQueue.begin(); it != m_StateQueue.end();) {
        StateInfo* copy = m_States.At(it->state.m_Index);
        if (!copy || !it->state.IsValid()) {
            // Outdated entries are left for QueuePass to drop.
            ++it;
            continue;
        }
        if (copy->m_ParentState.m_Index == index) {
            // Read before the erase, which ends the entry's life.
            const int32_t copyIndex = it->state.m_Index;
            it = m_StateQueue.erase(it);
            StopByIndex(copyIndex);
        } else {
            ++it;
        }
    }
}

// The index must name a filled slot, as it is not tested here. A copy of Walk is named WalkQueued
// Clone. The returned reference holds until the next insert.
StateInfo& CvornMdxAnimCtrlPlayable::MakeClone(int32_t index) {
    StateInfo* source = m_States.At(index);
    // Read before the insert: a new slot may move the table.
    AnimationClip* clip = source->m_Clip.get();
    const std::string name = source->m_StateName + "Queued Clone";
    const StateHandle parent = HandleOf(*source);
    StateInfo& copy = CreateState(clip, name);
    copy.m_IsClone = true;
    copy.m_ParentState = parent;
    return copy;
}

void CvornMdxAnimCtrlPlayable::QueueByIndex(int32_t index, float fadeTime, QueueMode queueMode,
                                            bool crossfade) {
    const int32_t copy = MakeClone(index).m_Index;
    if (queueMode == QueueMode::PlayNow) {
        if (crossfade)
            CrossfadeByIndex(copy, fadeTime, 1.0f);
        else
            PlayByIndex(copy, 1.0f);
        return;
    }
    StateInfo* s = m_States.At(copy);
    // The stored time is how long before the end of the playing states the copy starts: 0.3 starts
    // it 0.3 seconds early, and the 0 of a plain queue waits until nothing is left.
    m_StateQueue.push_back(QueuedState{HandleOf(*s), crossfade ? fadeTime : 0.0f});
}

bool CvornMdxAnimCtrlPlayable::Play(const std::string& name, float speed) {
    StateInfo* s = FindState(name);
    if (!s) return false;
    PlayByIndex(s->m_Index, speed);
    return true;
}

bool CvornMdxAnimCtrlPlayable::PlayQueued(const std::string& name, QueueMode queueMode) {
    StateInfo* s = FindState(name);
    if (!s) return false;
    QueueByIndex(s->m_Index, 0.0f, queueMode, false);
    return true;
}

bool CvornMdxAnimCtrlPlayable::Crossfade(const std::string& name, float time, float speed) {
    StateInfo* s = FindState(name);
    if (!s) return false;
    time = FadeTime(time);
    // Without a fade the other states stop now instead of at the next frame pass.
    if (time == 0.0f)
        PlayByIndex(s->m_Index, speed);
    else
        CrossfadeByIndex(s->m_Index, time, speed);
    return true;
}

bool CvornMdxAnimCtrlPlayable::CrossfadeQueued(const std::string& name, float time, QueueMode queueMode) {
    StateInfo* s = FindState(name);
    if (!s) {
        Logger::LogError(
            "Cannot queue crossfade to state with name {0} because there is no state with that name", name);
        return false;
    }
    QueueByIndex(s->m_Index, FadeTime(time), queueMode, true);
    return true;
}

bool CvornMdxAnimCtrlPlayable::Blend(const std::string& name, float targetWeight, float time) {
    StateInfo* s = FindState(name);
    if (!s) return false;
    // Written as a negation so that NaN, which fails every comparison, is refused as well.
    if (!(targetWeight >= 0.0f) || !std::isfinite(targetWeight)) {
        Logger::LogError(
            "Blend of {0}: a target weight must be a finite number of at least 0; nothing is changed", name);
        return false;
    }
    BlendByIndex(s->m_Index, targetWeight, FadeTime(time));
    return true;
}

bool CvornMdxAnimCtrlPlayable::Stop(const std::string& name) {
    StateInfo* s = FindState(name);
    if (!s) return false;
    StopByIndex(s->m_Index);
    // Has to stay the last use of this object, since the done callback may destroy it.
    LayerDoneTest();
    return true;
}

bool CvornMdxAnimCtrlPlayable::StopAll() {
    for (int32_t i = 0; i < m_States.m_Count; ++i) StopByIndex(i);
    // Sets the mark directly, so onDone is not called here, and LayerDoneTest stays silent while
    // the mark is set.
    m_ActualPlayable.setDone(true);
    return true;
}

bool CvornMdxAnimCtrlPlayable::IsPlaying() const {
    // Goes by the enabled flag, so a state counts from the call that enables it, before its clip
    // runs and whatever its weight.
    for (const auto& s : m_States.m_States)
        if (s && s->m_Enabled) return true;
    return false;
}

bool CvornMdxAnimCtrlPlayable::IsPlaying(const std::string& name) {
    StateInfo* s = FindState(name);
    if (!s) return false;
    if (s->m_Enabled) return true;
    // A state also counts as playing through its copies. The playable is compared too, as the
    // parent's slot may since have passed to another state.
    for (const auto& c : m_States.m_States)
        if (c && c->m_IsClone && c->m_Enabled && c->m_ParentState.m_Index == s->m_Index &&
            c->m_ParentState.m_Target == s->m_Playable)
            return true;
    return false;
}

void CvornMdxAnimCtrlPlayable::Rewind() {
    for (auto& s : m_States.m_States)
        if (s) s->SetTime(0.0f);
}

void CvornMdxAnimCtrlPlayable::Rewind(const std::string& name) {
    if (StateInfo* s = FindState(name)) s->SetTime(0.0f);
}

std::optional<StateHandle> CvornMdxAnimCtrlPlayable::GetState(const std::string& name) {
    StateInfo* s = FindState(name);
    if (!s) return std::nullopt;
    return HandleOf(*s);
}

// Counts filled slots, so queued copies and states without a clip are included; m_Count would also
// count the holes.
int32_t CvornMdxAnimCtrlPlayable::GetClipCount() const {
    int32_t n = 0;
    for (const auto& s : m_States.m_States)
        if (s) ++n;
    return n;
}

bool CvornMdxAnimCtrlPlayable::isDone(const std::string& name) {
    StateInfo* s = FindState(name);
    if (!s) {
        Logger::LogError("isDone: there is no state named {0}", name);
        return true;
    }
    // A holding clip is judged by its time: one of 2 seconds is done from 1.97 seconds on.
    if (s->m_WrapMode == WrapMode::ClampForever && s->m_Clip) {
        const float len = s->ClipLength();
        // A clip without length has nothing left to play.
        return len <= 0.0f || s->GetTime() / len >= 0.985f;
    }
    // m_Finished is needed because stopping a play-once state at its end resets its time and
    // clears the playable's done mark.
    return s->m_Playable.isDone() || s->m_Finished;
}

Playable CvornMdxAnimCtrlPlayable::GetInput(int32_t index) const {
    return m_Mixer.input(index);
}

bool CvornMdxAnimCtrlPlayable::ConnectState(StateInfo& s) {
    if (m_Mixer.input(s.m_Index).isValid()) return true;
    // Reuses the weight the input already has, because StatePass rewrites the weights only when
    // one has changed.
    return graph().connect(s.m_Playable, m_Mixer, s.m_Index, m_Mixer.inputWeight(s.m_Index));
}

void CvornMdxAnimCtrlPlayable::DisconnectState(StateInfo& s) {
    if (m_Mixer.input(s.m_Index).isValid()) graph().disconnect(m_Mixer, s.m_Index);
}

void CvornMdxAnimCtrlPlayable::UpdateStoppedPlayablesConnections() {
    for (auto& s : m_States.m_States) {
        if (!s || s->m_Enabled) continue;
        if (m_KeepStoppedPlayablesConnected)
            ConnectState(*s);
        else
            DisconnectState(*s);
    }
}

// ---- The frame pass ----

void CvornMdxAnimCtrlPlayable::prepareFrame(Playable, const FrameData& info) {
    // The times go stale first because QueuePass reads them. The queue runs before StatePass so
    // that a copy it starts plays in the same frame, and copies are freed last, when no pass needs
    // their slots.
    for (auto& s : m_States.m_States)
        if (s) s->m_TimeIsUpToDate = false;
    QueuePass();
    StatePass(info.deltaTime);
    const Playable self = m_ActualPlayable;
    LayerDoneTest();
    if (!self.isValid() || self.behaviour() != this) return;
    CleanClones();
}

float CvornMdxAnimCtrlPlayable::RemainingTime() {
    // The longest time left among the enabled states, or -1 with none, which lets a queued entry
    // start at once. With 0.5 seconds left at speed 1 and 2 clip seconds left at speed 2, the
    // answer is 1.
    float remaining = -1.0f;
    for (auto& s : m_States.m_States) {
        if (!s || !s->m_Enabled || !s->m_Playable.isValid()) continue;
        // One looping state makes the wait endless, so entries with a finite fade stay queued
        // while it is enabled.
        if (s->m_WrapMode == WrapMode::Loop) return kInfinity;
        const float speed = static_cast<float>(s->m_Playable.speed());
        const float t = s->GetTime();
        float left;
        if (speed > 0.0f)
            left = (s->ClipLength() - t) / speed;
        else if (speed < 0.0f)
            left = t / -speed;  // running back to time 0
        else
            left = kInfinity;
        if (left > remaining) remaining = left;
    }
    return remaining;
}

void CvornMdxAnimCtrlPlayable::QueuePass() {
    if (m_StateQueue.empty()) return;
    float remaining = RemainingTime();
    for (auto it = m_StateQueue.begin(); it != m_StateQueue.end();) {
        // An entry whose copy went another way (stopped by name, its clip removed) is dropped: its
        // slot may hold another state by now.
        if (!it->state.IsValid()) {
            it = m_StateQueue.erase(it);
            continue;
        }
        if (it->fadeTime >= remaining) {
            const int32_t index = it->state.m_Index;
            const float fade = it->fadeTime;
            m_StateQueue.erase(it);
            CrossfadeByIndex(index, fade, 1.0f);
            // The copy just started now counts with its whole length. If 0.2 seconds were left and
            // a 2 second copy starts, the next entry with a fade of 0.3 has to wait. The walk
            // restarts because the erase ended the iterator.
            remaining = RemainingTime();
            it = m_StateQueue.begin();
        } else {
            ++it;
        }
    }
}

void CvornMdxAnimCtrlPlayable::StatePass(float delta) {
    float total = 0.0f;
    bool anyDirty = false;
    for (int32_t i = 0; i < m_States.m_Count; ++i) {
        StateInfo* s = m_States.At(i);
        if (!s) continue;
        if (s->m_Fading) {
            // An unbounded rate jumps (times a zero delta it would be NaN).
            const float step = s->m_FadeSpeed == kInfinity ? kInfinity : s->m_FadeSpeed * delta;
            s->m_Weight = MathUtil::moveTowards(s->m_Weight, s->m_TargetWeight, step);
            s->m_WeightDirty = true;
            if (MathUtil::approximately(s->m_Weight, s->m_TargetWeight)) {
                s->ForceWeight(s->m_TargetWeight);
                // Stopping sets the enabled dirty flag, so the block below pauses the clip in this
                // same pass.
                if (s->m_Weight == 0.0f) StopOne(*s);
            }
        }
        if (s->m_EnabledDirty) {
            if (s->m_Enabled)
                s->m_Playable.play();
            else
                s->m_Playable.pause();
            if (!m_KeepStoppedPlayablesConnected) {
                if (!s->m_Enabled)
                    DisconnectState(*s);
                else
                    ConnectState(*s);
            }
        }
        if (s->m_Enabled && s->PlaysOnce()) {
            const double speed = s->m_Playable.speed();
            const float t = s->GetTime();
            // Running forwards ends at the duration, running backwards ends below time 0.
            if ((speed >= 0.0 && t >= s->m_Playable.duration()) || s->m_Playable.isDone() ||
                (speed < 0.0 && t < 0.0f)) {
                StopOne(*s);
                s->m_Finished = true;
                // Done here directly, since the dirty flag raised by StopOne is cleared at the end
                // of this round and would not reach the block above.
                s->m_Playable.pause();
                if (!m_KeepStoppedPlayablesConnected) DisconnectState(*s);
            }
        }
        // Added after the stops, so a state that ended in this pass counts as 0.
        total += s->m_Weight;
        anyDirty = anyDirty || s->m_WeightDirty;
        s->m_WeightDirty = false;
        s->m_EnabledDirty = false;
    }
    // One changed weight alters the sum, so all states are rewritten. Weights 1 and 0.5 become
    // about 0.67 and 0.33; a sum of 0 gives 0 for each.
    if (!anyDirty) return;
    for (int32_t i = 0; i < m_States.m_Count; ++i)
        if (StateInfo* s = m_States.At(i))
            m_Mixer.setInputWeight(i, total > 0.0f ? s->m_Weight / total : 0.0f);
}

void CvornMdxAnimCtrlPlayable::LayerDoneTest() {
    if (IsPlaying()) return;
    // The mark makes onDone fire once, not in every frame in which the layer is idle.
    if (m_ActualPlayable.isDone()) return;
    m_ActualPlayable.setDone(true);
    if (onDone) {
        // A copy: the callback may destroy this layer.
        std::function<void()> cb = onDone;
        cb();
    }
}

void CvornMdxAnimCtrlPlayable::CleanClones() {
    PlayableGraph g = graph();
    for (int32_t i = m_States.m_Count - 1; i >= 0; --i) {
        StateInfo* s = m_States.At(i);
        if (!s || !s->m_ReadyForCleanup) continue;
        // The input may be empty if StatePass has already disconnected the copy; RemoveStateAt
        // then destroys the playable.
        const Playable p = m_Mixer.input(i);
        g.disconnect(m_Mixer, i);
        g.destroyPlayable(p);
        RemoveStateAt(i);
    }
}

void CvornMdxAnimCtrlPlayable::onGraphStop(Playable) {
    if (!m_ActualPlayable.isValid()) return;
    for (int32_t i = 0; i < m_States.m_Count; ++i) {
        StateInfo* s = m_States.At(i);
        // Rewinds states at rest, with no fade rate and a target of 0. One started by PlayByIndex
        // has target 1 and keeps its time.
        if (!s || s->m_FadeSpeed != 0.0f || s->m_TargetWeight != 0.0f) continue;
        Playable p = m_Mixer.input(i);
        if (p.isValid()) p.setTime(0.0);
    }
}
