/*
 * Boots the program as a chain of routines in which each stage starts the next one only when its
 * own wait is over. GameLaunch sets the device options, polls until the file system is ready, then
 * loads assets before anything that uses them. VTQGameLaunch bypasses that chain for a test scene,
 * and Client publishes itself as the current instance.
 */
#include "core/GameLaunch.h"

#include "core/GlobalUpdateManager.h"
#include "core/LoggerHelper.h"
#include "core/LuaManager.h"
#include "engine/Application.h"
#include "engine/ComponentTypes.h"
#include "engine/Input.h"
#include "engine/SceneObject.h"
#include "platform/PlatformManager.h"
#include "platform/SoundManager.h"
#include "resources/AssetsManager.h"
#include "resources/AtlasManager.h"
#include "resources/CacheFileHelper.h"
#include "resources/FileSystemHelper.h"

void GameLaunch::onStarted() {
    Application::setRunInBackground(true);
    Application::setSleepTimeout(static_cast<int>(SleepTimeout::NeverSleep));
    Application::setTargetFrameRate(-1);
    AllowedOrientations o;
    o.autoRotate = true;
    o.landscapeLeft = true;
    o.landscapeRight = true;
    o.portrait = false;
    o.portraitUpsideDown = false;
    Application::setAllowedOrientations(o);
    PlatformManager::Instance()->Startup();
    LoggerHelper::Instance()->Startup();
    startRoutine(FackUpdate());
}

Routine GameLaunch::FackUpdate() {
    Saroq::FileSystemHelper::Instance()->InitConfig();
    // The wait comes before the test, so at least one end of frame passes even when the lists are
    // ready at once.
    while (true) {
        co_await Wait::endOfFrame();
        if (Saroq::FileSystemHelper::Instance()->IsReady()) break;
    }
    Saroq::CacheFileHelper::Instance()->Startup();
    Saroq::GlobalUpdateManager::Instance()->Startup();
    startRoutine(GoToNext());
}

Routine GameLaunch::GoToNext() {
    co_await Saroq::AssetsManager::Instance()->InitAsste();
    Saroq::AtlasManager::Instance()->Startup();
    LuaManager* lua = LuaManager::Instance();
    lua->InitLuaEnv();
    lua->StartHotfix(false);
    // The hot-patch scripts have been started by now, so this pause delays only the game's entry
    // and the sound manager.
    if (yieldTime != 0) co_await Wait::seconds(yieldTime);
    lua->StartGame();
    Saroq::SoundManager::Instance()->StartUp();
}

void VTQGameLaunch::onStarted() {
    Saroq::AtlasManager::Instance();
    LuaManager::Instance()->InitLuaEnv();
}

void VTQGameLaunch::onFrame() {
    if (Input::getKeyUp(KeyCode::A)) OnKeyAReleased();
}

void VTQGameLaunch::OnKeyAReleased() {
    LuaManager::Instance()->SafeDoString("GameMain.VTQStart()");
}

void Client::onCreated() {
    // The latest created client wins; the weak reference makes instance() null once that object is
    // destroyed.
    _instance = this;
    sceneObject()->setKeepAcrossLoads(true);
}

void Client::Register() {
    ComponentTypes::add("Client",
                        [](const PropertyBag&, const TemplateContext&) -> std::unique_ptr<Component> {
                            return std::make_unique<Client>();
                        });
}
