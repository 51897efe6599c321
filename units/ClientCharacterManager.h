#pragma once
// Registry of the battle units. So far only the frame hub's calls: the per-frame update, the
// late step of the main role and the paused-frame push of changed values; the units come with
// the battle units subsystem.
#include "core/Singleton.h"

class ClientCharacterManager : public Singleton<ClientCharacterManager> {
public:
    void OnUpdate(float deltatime) override {}
    // Every frame, paused or not: the main role's late work.
    void LateUpdate() {}
    // On paused frames: every unit in view pushes its changed values to the scripts.
    void UpdateValueChangeToLua() {}

private:
    friend class Singleton<ClientCharacterManager>;
    ClientCharacterManager() = default;
};
