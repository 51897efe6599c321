/*
 * Steps through a sprite list on an image: onFrame gathers elapsed time in mDelta until it exceeds
 * one frame's length, then moves the index on by one.
 */
#include "ui/SpriteAnimation.h"

#include "engine/CloneMap.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

void SpriteAnimation::RebuildSpriteList() {
    if (!mSprite.get()) mSprite = sceneObject()->get<Image>();
}

void SpriteAnimation::Show(int index) {
    Image* img = mSprite.get();
    if (!img || index < 0 || index >= frames()) return;
    img->setSprite(mSpriteNames[static_cast<size_t>(index)].get());
    if (mSnap) img->setNativeSize();
}

void SpriteAnimation::ResetToBeginning() {
    mIndex = 0;
    mActive = true;
    if (mSprite.get() && frames() > 0) Show(0);
}

void SpriteAnimation::onFrame() {
    if (!mActive || frames() < 2 || mFPS <= 0) return;
    mDelta += Time::deltaTime();
    const float rate = 1.0f / static_cast<float>(mFPS);
    if (!(mDelta > rate)) return;
    // Keeps the remainder: at 30 frames a second, 0.05 s gathered leaves about 0.0167 s.
    mDelta -= rate;
    if (++mIndex >= frames()) {
        mIndex = 0;
        // Without looping, play stops with the index at 0 while the image keeps the last sprite.
        mActive = mLoop;
    }
    if (mActive) Show(mIndex);
}

void SpriteAnimation::remapReferences(const CloneMap& map) {
    mSprite = map.remap(mSprite);
}
