/*
 * Resolves the configured path through the load manager at start and gives the result to the video
 * player on the same object, set up before it plays.
 */
#include "ui/PlayerMovie.h"

#include "engine/SceneObject.h"
#include "resources/LoadManager.h"

void PlayerMovie::onStarted() {
    player = sceneObject()->get<VideoPlayer>();
    rawImage = sceneObject()->get<RawImage>();
    VideoPlayer* p = player.get();
    if (urlpath.empty() || !p) return;
    bool cache = false;
    const std::string url = Saroq::LoadManager::Instance()->GetAssetsPath(urlpath, cache);
    p->setWaitForFirstFrame(true);
    p->setUrl(url);
    p->setLooping(true);
    p->play();
}
