#pragma once
// Registry of the battle units. So far the frame hub's calls (the per-frame update, the late step
// of the main role and the paused-frame push of changed values) and the two render layers the
// units and the object pools use; the units come with the battle units subsystem.
#include <cstdint>
#include <unordered_map>

#include "core/Singleton.h"
#include "engine/Object.h"
#include "lua/LuaPatch.h"

class ClientCharacter;
class SceneObject;

class ClientCharacterManager : public Singleton<ClientCharacterManager> {
public:
    enum PatchOp { kGetIgnoreRenderLayer };
    static inline LuaPatchTable s_patch{"ClientCharacterManager", {"GetIgnoreRenderLayer"}};

    void OnUpdate(float deltatime) override {}
    // Every frame, paused or not: the main role's late work.
    void LateUpdate() {}
    // On paused frames: every unit in view pushes its changed values to the scripts.
    void UpdateValueChangeToLua() {}

    // Layer numbers of "Player" and "IgnoreRender", looked up by name while the cached value is
    // negative: a layer that does not exist is looked up again at every call and answers -1.
    static int GetRenderLayer();
    static int GetIgnoreRenderLayer();
    // Drops both cached numbers (a reset engine has a new layer table).
    static void ForgetLayers();

    // The main role; none until the registry made one.
    ClientCharacter* GetMainRole() { return m_MainRole; }
    // The unit registered under `id` (the main role for its id), or none.
    ClientCharacter* GetClientCharacter(uint32_t id);
    // Parent of base unit roots: "Client/GameUnit/Character", found again whenever it is gone.
    SceneObject* CharactorRoot();

    ClientCharacter* m_MainRole = nullptr;
    std::unordered_map<uint32_t, ClientCharacter*> dic_ClientCharacter;

private:
    friend class Singleton<ClientCharacterManager>;
    ClientCharacterManager() = default;

    static inline int s_renderLayer = -1;
    static inline int s_ignoreRenderLayer = -1;
    WeakRef<SceneObject> _CharactorRoot;
};
