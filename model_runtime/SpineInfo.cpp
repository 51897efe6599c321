/*
 * Drives one skeleton object: finds its component, plays named animations on a track and goes back
 * to the default animation when a play that does not loop completes. PlayAnimation attaches the
 * callbacks to the track entry's record, obtained from the manager, but keeps the completion
 * callback in curComplete. The entry's completion leads to OnAnimationFinish, which starts the
 * default and then calls curComplete. The components are held weakly and fetched at each use, so
 * without one a play does nothing.
 */
#include "model_runtime/SpineInfo.h"

#include "core/Extensions.h"
#include "core/Tool.h"
#include "engine/Material.h"
#include "engine/SceneObject.h"
#include "kits/skeleton/SkeletonAnimationState.h"
#include "kits/skeleton/SkeletonComponents.h"
#include "model_runtime/SpineManager.h"

// Any type other than eSTUI, eSTNone included, looks for the world skeleton. A null object leaves
// both references empty.
SpineInfo::SpineInfo(SceneObject* spineobj, eSpineType type) : spineType(type), gameObject(spineobj) {
    if (!spineobj) return;
    if (type == eSTUI) {
        if (UISkeleton* g = spineobj->getInChildren<UISkeleton>(true)) {
            m_skeletonGraphic = g;
            startAnimation = g->startingAnimation();
            if (Material* m = g->material()) {
                m->setInt("_StraightAlphaInput", 1);
                m->enableKeyword("_STRAIGHT_ALPHA_INPUT");
            }
        }
    } else if (WorldSkeleton* w = spineobj->getInChildren<WorldSkeleton>(true)) {
        m_skeletonAnimation = w;
        startAnimation = w->animationName();
    }
}

SkeletonAnimationState* SpineInfo::m_animationState() const {
    if (UISkeleton* g = m_skeletonGraphic.get()) return g->animationState();
    if (WorldSkeleton* w = m_skeletonAnimation.get()) return w->animationState();
    return nullptr;
}

void SpineInfo::SetLayer(int32_t layer) {
    m_layer = layer;
    if (SceneObject* o = gameObject.get()) Extensions::ESetLayer(o, layer, true);
}

void SpineInfo::PlayAnimation(int32_t trackIndex, const std::string& animationName, bool loop,
                              Action OnComplete, Action OnEvent, Action startaction, Action endaction) {
    SkeletonAnimationState* state = m_animationState();
    if (!state) return;
    // OnAnimationFinish reads this pair to decide whether and on which track the default plays.
    // Only the last play is remembered: after plays on track 0 and then 1, the default goes to
    // track 1.
    curtrackIndex = trackIndex;
    lasetAnimationLoop = loop;
    SkeletonAnimationState::Entry entry = state->setAnimation(trackIndex, animationName, loop);
    if (!entry) return;
    SpineManager* manager = SpineManager::Instance();
    std::shared_ptr<SpineAnimationEvent> events;
    // False means the record is new to this entry, so the listeners are attached just this once;
    // attaching them again would run the callbacks twice per notification.
    if (!manager->TryGetSpineAnimationEvent(entry, events)) {
        // The record outlives neither the entry nor the manager's use of it: the listeners hold it,
        // and the entry drops its listeners after its dispose.
        entry->onStart([events](SkeletonTrackEntry&) { events->StartPlay(); });
        entry->onEnd([events](SkeletonTrackEntry&) { events->PlayEnd(); });
        entry->onComplete([events](SkeletonTrackEntry&) { events->PlayComplete(); });
        entry->onEvent([events](SkeletonTrackEntry&, const SkeletonEventKey&, const SkeletonEventData&) {
            events->PlayEvent();
        });
        entry->onDispose([events](SkeletonTrackEntry& e) { events->OnDispose(e); });
    }
    // The entry can outlive this wrapper. The token expires with the wrapper, so the callback can
    // test it before touching this; the key keeps the finish step single when an entry is reused.
    std::weak_ptr<char> alive = m_alive;
    events->OnComplete.add(
        [this, alive] {
            if (!alive.expired()) OnAnimationFinish();
        },
        this);
    // Replaces the callback of an earlier play that has not completed; that one is then not
    // called.
    curComplete = std::move(OnComplete);
    events->endaction.add(std::move(endaction));
    events->startaction.add(std::move(startaction));
    events->OnEvent.add(std::move(OnEvent));
}

void SpineInfo::OnAnimationFinish() {
    // The default starts before the callback runs, so an animation started by the callback
    // replaces it and not the other way round.
    if (!lasetAnimationLoop) PlayDefaultAnimation();
    if (curComplete) {
        // Moved out before the call, because the callback may play again and store a new
        // curComplete, which clearing afterwards would lose. It also means a looping animation
        // reports only its first completion.
        Action done = std::move(curComplete);
        curComplete = nullptr;
        done();
    }
}

bool SpineInfo::DefaultMissing() {
    SkeletonAnimationState* state = m_animationState();
    if (!state) return false;
    SkeletonAnimationState::Entry current = state->getCurrent(curtrackIndex);
    // Nothing to do on an idle track, without a default, or when the default is already playing;
    // restarting it would make it jump to its beginning.
    if (!current || strDefultAnimation.empty() || current->animationName() == strDefultAnimation)
        return false;
    if (!state->data().findAnimation(strDefultAnimation)) return true;
    state->setAnimation(curtrackIndex, strDefultAnimation, true);
    return false;
}

void SpineInfo::PlayDefaultAnimation() {
    if (!DefaultMissing()) return;
    // Falls back once to the animation the component started with. With default "idle" missing and
    // startAnimation "stand", the default becomes "stand" for good and is looped; if that is
    // missing too, the track stays as it is.
    strDefultAnimation = startAnimation;
    DefaultMissing();
}

void SpineInfo::SetDefaultAnimation(const std::string& name) {
    strDefultAnimation = name;
    PlayDefaultAnimation();
}

void SpineInfo::Clear() {
    spineType = eSTNone;
    m_skeletonGraphic = nullptr;
    m_skeletonAnimation = nullptr;
    m_layer = 0;
    strDefultAnimation.clear();
    startAnimation.clear();
    m_spinePath.clear();
    if (SceneObject* o = gameObject.get()) Tool::DestroyGameObject(o);
    gameObject = nullptr;
}
