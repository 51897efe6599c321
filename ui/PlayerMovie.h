#pragma once
// Plays a looping video from the game's resources with the own video player.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/RawImage.h"
#include "engine/VideoPlayer.h"

class PlayerMovie : public Behaviour {
    ENGINE_COMPONENT(PlayerMovie)
    ENGINE_CLONEABLE(PlayerMovie)
public:
    std::string urlpath;
    WeakRef<VideoPlayer> player;
    WeakRef<RawImage> rawImage;

    // Nothing for an empty path or without a player.
    void onStarted() override;

    PlayerMovie() = default;
    PlayerMovie(const PlayerMovie& o) : Behaviour(o), urlpath(o.urlpath) {}
};
