#pragma once
// Plays a list of sprites on an image at a frame rate, once or looping: at most one frame step per
// update, the time left over carried into the next.
#include <vector>

#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Object.h"

class SpriteAnimation : public Behaviour {
    ENGINE_COMPONENT(SpriteAnimation)
    ENGINE_CLONEABLE(SpriteAnimation)
public:
    int mFPS = 30;
    bool mLoop = true;
    bool mSnap = true;
    WeakRef<Image> mSprite;
    float mDelta = 0.0f;
    int mIndex = 0;
    bool mActive = true;
    std::vector<WeakRef<Sprite>> mSpriteNames;

    int frames() const { return static_cast<int>(mSpriteNames.size()); }
    int framesPerSecond() const { return mFPS; }
    void setFramesPerSecond(int fps) { mFPS = fps; }
    bool loop() const { return mLoop; }
    void setLoop(bool on) { mLoop = on; }
    bool isPlaying() const { return mActive; }
    void Play() { mActive = true; }
    void Pause() { mActive = false; }
    void ResetToBeginning();
    // Takes the object's own image when none is set.
    void RebuildSpriteList();

    void onStarted() override { RebuildSpriteList(); }
    void onFrame() override;
    void remapReferences(const CloneMap& map) override;

private:
    void Show(int index);
};
