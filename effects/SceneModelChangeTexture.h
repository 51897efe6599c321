#pragma once
// Swaps one texture of its renderer's materials when the scripts ask for it: it listens to the
// game-logic event ChangeModeTexture, loads the requested texture asset (cached) and sets it on
// every material that has the property. Requests of another type, of the texture in use, or with
// an empty path are ignored.
#include <any>
#include <cstdint>
#include <string>

#include "engine/Component.h"
#include "engine/Renderer.h"

// The event's data.
struct ChangeTextureData {
    int32_t type = 0;
    std::string url;
};

class SceneModelChangeTexture : public Behaviour {
    ENGINE_COMPONENT(SceneModelChangeTexture)
    ENGINE_CLONEABLE(SceneModelChangeTexture)

public:
    std::string propertiesName;  // the material texture property, set on the template
    int32_t typeID = 0;          // set on the template
    std::string url;             // the texture asset in use
    WeakRef<Renderer> renderer;
    uint32_t loadID = 0;  // the pending load; 0 none

    // What the static API's ChangeModelTexture does: queues the event for the hub's next pass.
    static void ChangeModelTexture(int32_t type, const std::string& url);

    void onCreated() override;
    void onDestroyed() override;
    void OnChangeTexture(const std::any& data);
    // A copy listens on its own once created, with nothing loaded yet.
    void remapReferences(const CloneMap& map) override;

private:
    void CancelLoad();
    void OnLoaded(Object* asset);

    bool m_listening = false;
    bool m_loadAnswered = false;
};
