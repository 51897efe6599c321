/*
 * Plays clips on an Animator through a playable graph with one layer mixer and one script playable
 * for each layer. Initialize builds the graph, fills the layers from m_StatesList and starts the
 * default state. Playback calls find their layer through Layer(), which gives null before
 * Initialize, after Reset and for an unknown index, so they then do nothing. Kick sets an idle
 * graph running and OnPlayableDone stops it, with m_IsPlaying keeping the two in step. Adding or
 * removing clips writes the layer's contents back to m_StatesList, from which the next Initialize
 * starts.
 */
#include "model_runtime/CvornMdxAnimCtrl.h"

#include <stdexcept>

#include "core/Logger.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

// ---- StateImpl and its enumerator ----

void StateImpl::Kick() {
    // The graph may have been stopped by OnPlayableDone, and a changed state would then not show.
    // The component is held weakly, so a handle that outlives it changes only its own state.
    if (CvornMdxAnimCtrl* c = m_Component.get()) c->Kick();
}
void StateImpl::setEnabled(bool on) {
    m_StateHandle.setEnabled(on);
    // Switching a state off needs no running graph, so only switching on wakes it.
    if (on) Kick();
}
void StateImpl::setTime(float t) {
    m_StateHandle.setTime(t);
    Kick();
}
void StateImpl::setNormalizedTime(float t) {
    m_StateHandle.setNormalizedTime(t);
    Kick();
}
void StateImpl::setSpeed(float s) {
    m_StateHandle.setSpeed(s);
    Kick();
}
void StateImpl::setWeight(float w) {
    m_StateHandle.setWeight(w);
    Kick();
}

std::unique_ptr<State> StateViewEnumerator::Current() const {
    return std::make_unique<StateImpl>(m_Impl.Current(), m_Owner.get());
}

StateViewEnumerator StateViewEnumerable::GetEnumerator() const {
    CvornMdxAnimCtrl* c = m_Owner.get();
    CvornMdxAnimCtrlPlayable* layer = c ? c->Layer(layerIndex) : nullptr;
    // A lost component or unknown layer gives an enumerator over an empty Playable, so callers
    // need no null test.
    if (!layer) return StateViewEnumerator(c, StateEnumerator(Playable(), 0), true);
    return StateViewEnumerator(c, layer->GetStates().GetEnumerator());
}

// ---- LayerStateManager ----

LayerStateManager::LayerStateManager(PlayableGraph graph, Playable layerMixer, Animator* animator)
    : m_Graph(graph), m_LayerMixer(layerMixer), m_Animator(animator) {
    const int out = m_Graph.addAnimationOutput("Animation", animator);
    // The animator takes its pose from the mixer, so a layer connected later needs no output of
    // its own.
    m_Graph.setOutputSource(out, m_LayerMixer);
    m_Graph.play();
}

void LayerStateManager::AddLayerState(LayerState layerState) {
    // A repeated name is logged but the layer is still added; look-up by name then finds the
    // earlier one.
    for (const LayerState& l : m_LayerStates)
        if (l.name == layerState.name) Logger::LogError("图层名称不可重复!");
    // The index is both the place in the vector and the mixer input, so it must be taken before
    // the layer is appended.
    layerState.index = static_cast<int32_t>(m_LayerStates.size());
    m_LayerStates.push_back(layerState);
    const int count = static_cast<int>(m_LayerStates.size());
    // The input must exist before it can be connected. Initialize makes the mixer with 1 input, so
    // the first layer fits and the second raises the count to 2.
    if (m_LayerMixer.inputCount() != count) m_LayerMixer.setInputCount(count);
    m_Graph.connect(layerState.playable, m_LayerMixer, layerState.index, 1.0f);
}

bool LayerStateManager::Play(int32_t layerIndex, const std::string& animation) {
    LayerState* l = GetLayerState(layerIndex);
    CvornMdxAnimCtrlPlayable* t = l ? l->Table() : nullptr;
    return t && t->Play(animation, 1.0f);
}

// The pointer leads into the vector and holds only until a layer is added or removed.
LayerState* LayerStateManager::GetLayerState(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(m_LayerStates.size())) return nullptr;
    return &m_LayerStates[static_cast<size_t>(index)];
}

LayerState* LayerStateManager::GetLayerState(const std::string& name) {
    for (LayerState& l : m_LayerStates)
        if (l.name == name) return &l;
    Logger::LogError("没有找到动画图层{0}", name);
    return nullptr;
}

void LayerStateManager::RemoveLayerState(int32_t layerIndex) {
    LayerState* l = GetLayerState(layerIndex);
    if (!l) {
        Logger::LogError("没有对应的图层id:{0}", layerIndex);
        return;
    }
    RemoveLayerState(l);
}

// The layer is matched by address, so the argument must point into m_LayerStates; a copy with the
// same name matches nothing.
void LayerStateManager::RemoveLayerState(const LayerState* layerState) {
    for (size_t i = 0; i < m_LayerStates.size(); ++i)
        if (&m_LayerStates[i] == layerState) {
            m_LayerStates.erase(m_LayerStates.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    for (size_t i = 0; i < m_LayerStates.size(); ++i) m_LayerStates[i].index = static_cast<int32_t>(i);
}

bool LayerStateManager::AddClip(int32_t layerIndex, AnimationClip* clip, const std::string& name) {
    LayerState* l = GetLayerState(layerIndex);
    CvornMdxAnimCtrlPlayable* t = l ? l->Table() : nullptr;
    return t && t->AddClip(clip, name);
}

// ---- CvornMdxAnimCtrl ----

CvornMdxAnimCtrl::CvornMdxAnimCtrl(const CvornMdxAnimCtrl& o)
    : Behaviour(o),
      kDefaultStateName(o.kDefaultStateName),
      m_PlayAutomatically(o.m_PlayAutomatically),
      m_AnimatePhysics(o.m_AnimatePhysics),
      m_CullingMode(o.m_CullingMode),
      m_WrapMode(o.m_WrapMode),
      m_Clip(o.m_Clip),
      m_StatesList(o.m_StatesList),
      m_Layers(o.m_Layers),
      m_AvatarMask(o.m_AvatarMask) {}

CvornMdxAnimCtrl::~CvornMdxAnimCtrl() {
    // Covers a component that goes without onDestroyed having run; the validity test keeps the
    // graph from being destroyed twice.
    if (m_Graph.isValid()) m_Graph.destroy();
}

// Legacy clips cannot be played in a playable graph. A null clip passes, so callers that need a
// clip must test for it themselves.
void CvornMdxAnimCtrl::LegacyClipCheck(AnimationClip* clip) {
    if (clip && clip->legacy())
        throw std::invalid_argument("Legacy clip " + clip->name() +
                                    " cannot be used in this component. Set .legacy property to false before "
                                    "using this clip");
}

Animator* CvornMdxAnimCtrl::animator() {
    // The weak reference is only a cache: when the animator has gone, the object is searched
    // again. The result may still be null.
    if (Animator* a = m_Animator.get()) return a;
    SceneObject* o = sceneObject();
    Animator* a = o ? o->get<Animator>() : nullptr;
    m_Animator = a;
    return a;
}

void CvornMdxAnimCtrl::setAnimatePhysics(bool on) {
    // Stored even when there is no animator yet; Initialize applies the value later.
    m_AnimatePhysics = on;
    if (Animator* a = animator())
        a->setUpdateMode(on ? AnimatorUpdateMode::AnimatePhysics : AnimatorUpdateMode::Normal);
}

AnimatorCullingMode CvornMdxAnimCtrl::cullingMode() {
    Animator* a = animator();
    // The animator's own value comes first, as other code may have set it; the stored one answers
    // only when there is no animator.
    return a ? a->cullingMode() : m_CullingMode;
}

void CvornMdxAnimCtrl::setCullingMode(AnimatorCullingMode m) {
    m_CullingMode = m;
    if (Animator* a = animator()) a->setCullingMode(m);
}

void CvornMdxAnimCtrl::setClip(AnimationClip* clip) {
    // Checked before the assignment, so a throw leaves the earlier clip in place.
    LegacyClipCheck(clip);
    m_Clip = clip;
}

CvornMdxAnimCtrlPlayable* CvornMdxAnimCtrl::Layer(int32_t layerIndex) {
    if (!m_LayerStateManager) return nullptr;
    LayerState* l = m_LayerStateManager->GetLayerState(layerIndex);
    return l ? l->Table() : nullptr;
}

void CvornMdxAnimCtrl::Kick() {
    // The flag makes this cheap enough to call before every operation: the graph is started only
    // after it was marked idle.
    if (m_IsPlaying) return;
    m_Graph.play();
    m_IsPlaying = true;
}

void CvornMdxAnimCtrl::AnimatorOn() {
    // The graph writes its pose through the animator, so while that is off nothing played would
    // show.
    if (Animator* a = animator()) a->setEnabled(true);
}

void CvornMdxAnimCtrl::AddClip(AnimationClip* clip, const std::string& newName, int32_t layerIndex) {
    LegacyClipCheck(clip);
    AddState(layerIndex, clip, newName);
}

void CvornMdxAnimCtrl::AddState(int32_t layerIndex, AnimationClip* clip, const std::string& name) {
    LegacyClipCheck(clip);
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (!layer) return;
    Kick();
    // The callback may destroy this component or its layers, so the reference is tested before
    // Layer() is asked again.
    WeakRef<CvornMdxAnimCtrl> self(this);
    // The layer's done callback may run from here.
    if (layer->AddClip(clip, name) && self && Layer(layerIndex)) RebuildStates(layerIndex);
}

void CvornMdxAnimCtrl::RemoveState(int32_t layerIndex, const std::string& name) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (layer && layer->RemoveClip(name)) RebuildStates(layerIndex);
}

void CvornMdxAnimCtrl::RemoveClip(AnimationClip* clip, int32_t layerIndex) {
    // A null clip is an error of the caller and throws, while an unknown layer is passed over
    // quietly.
    if (!clip) throw std::invalid_argument("clip");
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (layer && layer->RemoveClip(clip)) RebuildStates(layerIndex);
}

// The argument is ignored: with m_PlayAutomatically set, the default state starts on each layer
// that has an entry in m_StatesList. Otherwise only the animator and graph are woken. The result
// is always false and says nothing about success.
bool CvornMdxAnimCtrl::Play(int32_t) {
    if (!m_LayerStateManager) return false;
    AnimatorOn();
    Kick();
    if (m_PlayAutomatically)
        for (size_t i = 0; i < m_StatesList.size(); ++i)
            if (m_LayerStateManager && m_LayerStateManager->GetLayerState(static_cast<int32_t>(i)))
                m_LayerStateManager->Play(static_cast<int32_t>(i), kDefaultStateName);
    return false;
}

bool CvornMdxAnimCtrl::Play(int32_t layerIndex, const std::string& stateName, float speed) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (!layer) return false;
    AnimatorOn();
    Kick();
    return layer->Play(stateName, speed);
}

void CvornMdxAnimCtrl::CrossFade(int32_t layerIndex, const std::string& stateName, float fadeLength) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (!layer) return;
    AnimatorOn();
    Kick();
    layer->Crossfade(stateName, fadeLength, 1.0f);
}

void CvornMdxAnimCtrl::CrossFadeQueued(int32_t layerIndex, const std::string& stateName, float fadeLength,
                                       QueueMode queueMode) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (!layer) return;
    AnimatorOn();
    Kick();
    layer->CrossfadeQueued(stateName, fadeLength, queueMode);
}

void CvornMdxAnimCtrl::PlayQueued(const std::string& stateName, QueueMode queueMode, int32_t layerIndex) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (!layer) return;
    AnimatorOn();
    Kick();
    layer->PlayQueued(stateName, queueMode);
}

void CvornMdxAnimCtrl::Blend(int32_t layerIndex, const std::string& stateName, float targetWeight,
                             float fadeLength) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (!layer) return;
    AnimatorOn();
    Kick();
    layer->Blend(stateName, targetWeight, fadeLength);
}

// Stops the states of every layer but leaves the graph running; onDisabled stops that separately.
void CvornMdxAnimCtrl::Stop() {
    if (!m_LayerStateManager) return;
    for (size_t i = 0; i < m_LayerStateManager->m_LayerStates.size(); ++i)
        if (CvornMdxAnimCtrlPlayable* t = m_LayerStateManager->m_LayerStates[i].Table()) t->StopAll();
}

void CvornMdxAnimCtrl::Stop(int32_t layerIndex) {
    if (CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex)) layer->StopAll();
}

void CvornMdxAnimCtrl::Stop(int32_t layerIndex, const std::string& stateName) {
    if (CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex)) layer->Stop(stateName);
}

// Wakes the graph but, unlike the play calls, does not switch the animator on.
void CvornMdxAnimCtrl::Rewind(int32_t layerIndex) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (!layer) return;
    Kick();
    layer->Rewind();
}

void CvornMdxAnimCtrl::Rewind(const std::string& stateName, int32_t layerIndex) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (!layer) return;
    Kick();
    layer->Rewind(stateName);
}

void CvornMdxAnimCtrl::Sample() {
    // A step of 0 writes the present pose to the model without moving any clip forward.
    if (m_LayerStateManager && m_Graph.isValid()) m_Graph.evaluate(0.0f);
}

bool CvornMdxAnimCtrl::IsPlaying(int32_t layerIndex, const std::string& stateName) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    return layer && layer->IsPlaying(stateName);
}

// Asks the layers themselves. m_IsPlaying is something else: it says whether the graph has been
// set running.
bool CvornMdxAnimCtrl::isPlaying() {
    if (!m_LayerStateManager) return false;
    for (const LayerState& l : m_LayerStateManager->m_LayerStates)
        if (CvornMdxAnimCtrlPlayable* t = l.Table(); t && t->IsPlaying()) return true;
    return false;
}

int32_t CvornMdxAnimCtrl::GetClipCount(int32_t layerIndex) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    return layer ? layer->GetClipCount() : 0;
}

// Each call makes a new handle that the caller owns. Null means an unknown layer or state name.
std::unique_ptr<State> CvornMdxAnimCtrl::GetState(const std::string& stateName, int32_t layerIndex) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (!layer) return nullptr;
    std::optional<StateHandle> h = layer->GetState(stateName);
    if (!h) return nullptr;
    return std::make_unique<StateImpl>(*h, this);
}

bool CvornMdxAnimCtrl::CheckLayerStatesIsDone(const std::string& Aniname, int32_t layerIndex) {
    // Counts as done before set-up and for a missing layer, so a caller waiting for the action to
    // end is not held up.
    if (!m_Initialized) return true;
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    return !layer || layer->isDone(Aniname);
}

// Reads the stored lists and not the live layers, so it also works before Initialize. Results are
// appended without clearing the vector, and a clip listed twice appears twice.
void CvornMdxAnimCtrl::GetAnimationClips(std::vector<AnimationClip*>& results) const {
    for (const EditorStateManager& m : m_StatesList) {
        if (!m.states) continue;
        for (const EditorState& s : *m.states)
            if (AnimationClip* c = s.clip.get()) results.push_back(c);
    }
}

// Copies the layer's live slots over its stored list, so clips added at run time survive a Reset
// and reach copies of the component. Empty slots are left out: with slots 0 and 2 in use the list
// has two entries.
void CvornMdxAnimCtrl::RebuildStates(int32_t layerIndex) {
    CvornMdxAnimCtrlPlayable* layer = Layer(layerIndex);
    if (!layer || layerIndex >= static_cast<int32_t>(m_StatesList.size())) return;
    std::vector<EditorState> list;
    for (int32_t i = 0; i < layer->SlotCount(); ++i)
        if (StateInfo* s = layer->Slot(i)) {
            EditorState e;
            e.clip = s->m_Clip;
            e.name = s->m_StateName;
            list.push_back(std::move(e));
        }
    m_StatesList[static_cast<size_t>(layerIndex)].states = std::move(list);
}

void CvornMdxAnimCtrl::OnPlayableDone() {
    if (m_Graph.isValid()) m_Graph.stop();
    // Cleared so that the next Kick starts the graph again.
    m_IsPlaying = false;
}

// m_StatesList is kept, so a later Initialize builds the same layers and clips anew.
void CvornMdxAnimCtrl::Reset() {
    if (m_Graph.isValid()) m_Graph.destroy();
    m_Graph = PlayableGraph();
    // Layers lived in the graph: the operations find none until the next initialisation.
    m_LayerStateManager.reset();
    m_Initialized = false;
    m_IsPlaying = false;
}

void CvornMdxAnimCtrl::Initialize() {
    if (m_Initialized) return;
    SceneObject* obj = sceneObject();
    if (!obj) return;
    Animator* anim = animator();
    if (!anim) {
        // The graph needs an animator to write into; a model that carries none gets one.
        anim = obj->add<Animator>();
        m_Animator = anim;
    }
    anim->setUpdateMode(m_AnimatePhysics ? AnimatorUpdateMode::AnimatePhysics : AnimatorUpdateMode::Normal);
    anim->setCullingMode(m_CullingMode);

    std::string graphName = obj->name();
    // An object "body" under a parent "hero" gives the graph name "body_hero_".
    if (Transform* parent = obj->transform()->parent())
        graphName += "_" + parent->sceneObject()->name() + "_";
    m_Graph = PlayableGraph::create(graphName);
    m_Graph.setTimeUpdateMode(GraphTimeMode::GameTime);
    Playable mixer = m_Graph.createLayerMixer(1);
    m_LayerStateManager = std::make_unique<LayerStateManager>(m_Graph, mixer, anim);

    // Either error is logged and leaves the graph without layers; set-up still finishes, and later
    // playback calls find no layer. The mask array needs one entry for each layer, so 2 layers
    // need 2 entries, but an entry may be empty, and that layer then stays unmasked.
    if (m_Layers < 1) {
        Logger::LogError("图层不能小于1");
    } else if (!m_AvatarMask || static_cast<int32_t>(m_AvatarMask->size()) != m_Layers) {
        Logger::LogError("Avatar mask数组长度与图层数不一致");
    } else {
        for (int32_t i = 0; i < m_Layers; ++i) {
            Playable p = m_Graph.createScript(std::make_unique<CvornMdxAnimCtrlPlayable>(), 1);
            LayerState l;
            l.name = "layer" + std::to_string(i);
            l.playable = p;
            m_LayerStateManager->AddLayerState(l);
            // Set after AddLayerState, since the mixer has input i only from then on.
            if (const auto& mask = (*m_AvatarMask)[static_cast<size_t>(i)]) mixer.setLayerMask(i, *mask);
        }
    }

    for (size_t i = 0; i < m_StatesList.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        // Lists beyond the number of layers are passed over but stay stored.
        if (!m_LayerStateManager->GetLayerState(index)) continue;
        EditorStateManager& list = m_StatesList[i];
        // A missing list becomes one blank entry, which has no clip and so adds nothing below.
        if (!list.states) list.states = std::vector<EditorState>{EditorState{}};
        // A copy: a done callback of the layer may not touch the list, but AddClip runs engine code.
        const std::vector<EditorState> states = *list.states;
        for (const EditorState& s : states)
            if (AnimationClip* c = s.clip.get()) m_LayerStateManager->AddClip(index, c, s.name);
    }
    Play(0);
    Kick();
    // Set last, so until set-up has finished CheckLayerStatesIsDone answers true and onEnabled and
    // onDisabled do nothing.
    m_Initialized = true;
}

void CvornMdxAnimCtrl::onStarted() {
    Initialize();
    b_ReadyToUse = true;
}

void CvornMdxAnimCtrl::onEnabled() {
    // Before set-up there is nothing to resume, as Initialize starts playback itself.
    if (!m_Initialized) return;
    if (m_Graph.isValid()) m_Graph.play();
    if (m_PlayAutomatically) {
        // Stopped first so that automatic playback begins afresh with the default state; without
        // m_PlayAutomatically only the graph is resumed.
        Stop();
        Play(0);
    }
}

void CvornMdxAnimCtrl::onDisabled() {
    if (!m_Initialized) return;
    Stop();
    if (m_Graph.isValid()) m_Graph.stop();
}

void CvornMdxAnimCtrl::onDestroyed() {
    if (m_Graph.isValid()) m_Graph.destroy();
    // With the manager gone, Layer() gives null, so late calls from handles or scripts find no
    // layer in the destroyed graph.
    m_LayerStateManager.reset();
}
