// An audio source and the audio listener, as data. The engine makes no sound (playing encoded
// bytes is the audio middleware's business): a source holds its clip and settings and whether it
// was told to play. A clip carries no decoded length, so a source plays until stopped, paused or
// disabled, looping or not.
#pragma once

#include "engine/AudioClip.h"
#include "engine/Component.h"
#include "engine/Object.h"

class AudioSource : public Behaviour {
    ENGINE_COMPONENT(AudioSource)
    ENGINE_CLONEABLE(AudioSource)
public:
    AudioSource() = default;
    // A copy takes the settings; it is not playing and wakes on its own.
    AudioSource(const AudioSource& other);

    // Held weakly: a destroyed clip reads null.
    AudioClip* clip() const { return clip_.get(); }
    void setClip(AudioClip* c) { clip_.reset(c); }
    float volume() const { return volume_; }
    // Clamped to [0, 1]; NaN is refused.
    void setVolume(float v);
    float pitch() const { return pitch_; }
    void setPitch(float p) { pitch_ = p; }
    bool loop() const { return loop_; }
    void setLoop(bool on) { loop_ = on; }
    bool mute() const { return mute_; }
    void setMute(bool on) { mute_ = on; }
    bool playOnAwake() const { return playOnAwake_; }
    void setPlayOnAwake(bool on) { playOnAwake_ = on; }
    // 0 flat (2D) to 1 fully positional (3D); clamped.
    float spatialBlend() const { return spatialBlend_; }
    void setSpatialBlend(float v);

    // Play needs a live source with a clip (else nothing, with a warning for a missing clip).
    void play();
    void stop() { playing_ = paused_ = false; }
    void pause() {
        if (playing_) paused_ = true;
    }
    void unPause() { paused_ = false; }
    bool isPlaying() const { return playing_ && !paused_; }

    void onEnabled() override;
    void onDisabled() override { stop(); }

private:
    WeakRef<AudioClip> clip_;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool loop_ = false;
    bool mute_ = false;
    bool playOnAwake_ = true;
    float spatialBlend_ = 0.0f;
    bool playing_ = false;
    bool paused_ = false;
    bool awoken_ = false;
};

// Where the player's ears are: its object's position and rotation. No fields of its own.
class AudioListener : public Behaviour {
    ENGINE_COMPONENT(AudioListener)
    ENGINE_CLONEABLE(AudioListener)
};
