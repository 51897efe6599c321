// A video player: plays the video at a URL into whatever shows it. Headless: nothing is decoded or
// shown, so the player keeps what it was told (the URL, looping, whether it waits for the first
// frame before its clock runs) and whether it plays; disabling it stops it.
#pragma once

#include <string>

#include "engine/Component.h"

class VideoPlayer : public Behaviour {
    ENGINE_COMPONENT(VideoPlayer)
    ENGINE_CLONEABLE(VideoPlayer)
public:
    const std::string& url() const { return url_; }
    // A new URL stops what played.
    void setUrl(std::string url);
    bool isLooping() const { return looping_; }
    void setLooping(bool on) { looping_ = on; }
    bool waitForFirstFrame() const { return waitForFirstFrame_; }
    void setWaitForFirstFrame(bool on) { waitForFirstFrame_ = on; }

    // Refused (false, with a warning) without a URL or while the player is not active and enabled.
    bool play();
    void pause() { playing_ = false; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }

    void onDisabled() override { playing_ = false; }

    VideoPlayer() = default;
    // A copy takes the settings, not the playing state.
    VideoPlayer(const VideoPlayer& o)
        : Behaviour(o), url_(o.url_), looping_(o.looping_), waitForFirstFrame_(o.waitForFirstFrame_) {}

private:
    std::string url_;
    bool looping_ = false;
    bool waitForFirstFrame_ = true;
    bool playing_ = false;
};
