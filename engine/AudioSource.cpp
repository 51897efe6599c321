/*
 * Tracks whether a source was told to play, without making sound. The first enabling goes through
 * the same play() as a caller does, so both need an active source with a clip.
 */
#include "engine/AudioSource.h"

#include <cmath>

#include "engine/EngineLog.h"
#include "engine/MathUtil.h"
#include "engine/SceneObject.h"

AudioSource::AudioSource(const AudioSource& o)
    : Behaviour(o),
      clip_(o.clip_),
      volume_(o.volume_),
      pitch_(o.pitch_),
      loop_(o.loop_),
      mute_(o.mute_),
      playOnAwake_(o.playOnAwake_),
      spatialBlend_(o.spatialBlend_) {}

void AudioSource::setVolume(float v) {
    if (std::isnan(v)) {
        EngineLog::error("AudioSource volume NaN is refused");
        return;
    }
    volume_ = MathUtil::clamp01(v);
}

void AudioSource::setSpatialBlend(float v) {
    if (std::isnan(v)) return;
    spatialBlend_ = MathUtil::clamp01(v);
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) return;
    if (!clip()) {
        EngineLog::warning("AudioSource on \"" + (sceneObject() ? sceneObject()->name() : std::string()) +
                           "\" has no clip to play");
        return;
    }
    playing_ = true;
    // Clearing the pause lets play() resume a paused source.
    paused_ = false;
}

void AudioSource::onEnabled() {
    // Plays on its first enabling only, as a source wakes once.
    if (awoken_) return;
    // Set even when nothing plays, so a clip assigned later does not start on the next enabling.
    awoken_ = true;
    if (playOnAwake_ && clip()) play();
}
