/*
 * Starts playback only when a URL is set and the player is active, and stops it when the URL
 * changes.
 */
#include "engine/VideoPlayer.h"

#include "engine/EngineLog.h"

void VideoPlayer::setUrl(std::string url) {
    // Setting the same URL again leaves playback running.
    if (url == url_) return;
    url_ = std::move(url);
    playing_ = false;
}

bool VideoPlayer::play() {
    if (url_.empty()) {
        EngineLog::warning("VideoPlayer.play: no URL set; nothing plays");
        return false;
    }
    if (!isActiveAndEnabled()) {
        EngineLog::warning("VideoPlayer.play: the player is not active and enabled; nothing plays");
        return false;
    }
    playing_ = true;
    return true;
}
