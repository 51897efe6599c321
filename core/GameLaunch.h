#pragma once
// The launcher of the first scene: sets the application's device options, starts the platform
// bridge and the log capture, then brings the system up in two routines: file lists, cache
// writer and frame hub; then, after the start-up assets, atlases, the Lua environment with its
// entry and hot-patch scripts, "GameMain.Start()" and the sound manager.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class GameLaunch : public Behaviour {
    ENGINE_COMPONENT(GameLaunch)

public:
    // Scaled seconds between the hot-patch start and "GameMain.Start()"; 0: none.
    float yieldTime = 0;
    // The shipped scene's value (a setting of the program; default 0).
    static inline float defaultYieldTime = 0;

    GameLaunch() : yieldTime(defaultYieldTime) {}

    void onStarted() override;
    Routine FackUpdate();
    Routine GoToNext();
};

// The developer launcher of a test scene: atlases created (not started) and the Lua environment
// built; every frame in which the key A was released runs "GameMain.VTQStart()".
class VTQGameLaunch : public Behaviour {
    ENGINE_COMPONENT(VTQGameLaunch)

public:
    void onStarted() override;
    void onFrame() override;
    // Runs "GameMain.VTQStart()" (errors are caught and logged by the host).
    void OnKeyAReleased();
};

// The component of the client object made by the start-up asset load.
class Client : public Behaviour {
    ENGINE_COMPONENT(Client)
    ENGINE_CLONEABLE(Client)

public:
    void onCreated() override;
    static Client* instance() { return _instance.get(); }
    // Lets templates carry the component (type name "Client").
    static void Register();

private:
    static inline WeakRef<Client> _instance;
};
