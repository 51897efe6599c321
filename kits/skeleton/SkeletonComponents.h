// The two skeleton components: one drawn on an interface canvas (a graphic) and one in the world.
// Each holds a skeleton instance built from its data when the component is created (or when data
// is given later), plays its configured animation on track 0, and steps the animation state in
// the per-frame phase on the scaled clock times its own time scale, so track notifications are
// delivered within the frame. Destroying the component clears its tracks (entries get end and
// dispose).
#pragma once

#include <memory>
#include <string>

#include "engine/Graphic.h"
#include "engine/Material.h"
#include "kits/skeleton/SkeletonInstance.h"

class UISkeleton : public Graphic {
    ENGINE_COMPONENT(UISkeleton)
    ENGINE_CLONEABLE(UISkeleton)
public:
    UISkeleton() = default;
    // A copy takes the settings and the shared data; it builds its own instance when created.
    UISkeleton(const UISkeleton& o);

    // Builds the instance now when the component is created (else when it is).
    void setSkeletonData(std::shared_ptr<const SkeletonData> data);
    const std::shared_ptr<const SkeletonData>& skeletonData() const { return data_; }
    const std::string& startingAnimation() const { return startingAnimation_; }
    void setStartingAnimation(std::string name) { startingAnimation_ = std::move(name); }
    bool startingLoop() const { return startingLoop_; }
    void setStartingLoop(bool on) { startingLoop_ = on; }
    const std::string& initialSkin() const { return initialSkin_; }
    void setInitialSkin(std::string name) { initialSkin_ = std::move(name); }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s);
    // The material it is drawn with; null for the canvas default.
    Material* material() const { return material_.get(); }
    void setMaterial(Material* m) { material_.reset(m); }

    // Null until the instance is built.
    Skeleton* skeleton() const { return instance_.skeleton(); }
    SkeletonAnimationState* animationState() const { return instance_.state(); }

    void onCreated() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    void rebuild();
    std::shared_ptr<const SkeletonData> data_;
    std::string startingAnimation_;
    bool startingLoop_ = true;
    std::string initialSkin_;
    float timeScale_ = 1.0f;
    WeakRef<Material> material_;
    SkeletonInstance instance_;
};

class WorldSkeleton : public Behaviour {
    ENGINE_COMPONENT(WorldSkeleton)
    ENGINE_CLONEABLE(WorldSkeleton)
public:
    WorldSkeleton() = default;
    WorldSkeleton(const WorldSkeleton& o);

    void setSkeletonData(std::shared_ptr<const SkeletonData> data);
    const std::shared_ptr<const SkeletonData>& skeletonData() const { return data_; }
    // The current animation of track 0 once it plays; before that, the configured name.
    const std::string& animationName() const;
    // Plays the animation on track 0 (looping by loop()); empty clears track 0.
    void setAnimationName(std::string name);
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }
    const std::string& initialSkin() const { return initialSkin_; }
    void setInitialSkin(std::string name) { initialSkin_ = std::move(name); }
    float timeScale() const { return timeScale_; }
    void setTimeScale(float s);

    Skeleton* skeleton() const { return instance_.skeleton(); }
    SkeletonAnimationState* animationState() const { return instance_.state(); }

    void onCreated() override;
    void onFrame() override;
    void onDestroyed() override;

private:
    void rebuild();
    std::shared_ptr<const SkeletonData> data_;
    std::string animationName_;
    bool loop_ = true;
    std::string initialSkin_;
    float timeScale_ = 1.0f;
    SkeletonInstance instance_;
};
