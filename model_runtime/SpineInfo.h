#pragma once
// One 2D skeletal animation object: the UI or world skeleton component found on it, its default
// animation (played again after every animation that does not loop) and the completion callback
// of the last play. The manager makes one per loaded or wrapped object, owned by a shared pointer
// (so the scripts' handles read nil once it is gone).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"

class SceneObject;
class SkeletonAnimationState;
class UISkeleton;
class WorldSkeleton;

enum eSpineType : int32_t {
    eSTNone = 0,
    eSTUI = 1,          // UI skeleton component
    eSTSkinRender = 2,  // world skeleton component
};

class SpineInfo : public std::enable_shared_from_this<SpineInfo> {
public:
    using Action = std::function<void()>;

    SpineInfo(SceneObject* spineobj, eSpineType type);
    // Callbacks it left on track entries check that it still exists.
    SpineInfo(const SpineInfo&) = delete;
    SpineInfo& operator=(const SpineInfo&) = delete;

    eSpineType spineType = eSTNone;
    WeakRef<UISkeleton> m_skeletonGraphic;
    WeakRef<WorldSkeleton> m_skeletonAnimation;
    int32_t m_layer = 0;
    std::string m_spinePath;
    WeakRef<SceneObject> gameObject;
    std::string strDefultAnimation = "idle";
    std::string startAnimation;
    Action curComplete;
    int32_t curtrackIndex = 0;
    bool lasetAnimationLoop = true;

    // The found component's animation state; null without one (or once it is gone).
    SkeletonAnimationState* m_animationState() const;

    void SetSpineType(eSpineType type) { spineType = type; }
    void InitModelPath(const std::string& path) { m_spinePath = path; }
    void SetLayer(int32_t layer);
    void PlayAnimation(int32_t trackIndex, const std::string& animationName, bool loop, Action OnComplete,
                       Action OnEvent, Action startaction, Action endaction);
    void OnAnimationFinish();
    void PlayDefaultAnimation();
    void SetDefaultAnimation(const std::string& name);
    void StopAnimation() {}
    // Forgets the components and names and destroys the object (at the end of the frame).
    void Clear();

private:
    // Plays the default animation when it should; true when the skeleton lacks that name.
    bool DefaultMissing();
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};
