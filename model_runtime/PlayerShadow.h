#pragma once
// Feeds the planar-shadow properties of a model's toon materials: the ground plane, fade and
// fall-off once at creation, and, while bound to a unit in view, the model's world position and
// the scene light's direction whenever the model has moved. Placed on a model by its template.
// Main thread only.
#include <vector>

#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Vector4.h"
#include "units/UnitRef.h"

class ClientCharacter;

class PlayerShadow : public Behaviour {
    ENGINE_COMPONENT(PlayerShadow)
    ENGINE_CLONEABLE(PlayerShadow)

public:
    PlayerShadow() = default;
    // A copy takes the template's plane offset; it collects its own materials when created.
    PlayerShadow(const PlayerShadow& o) : Behaviour(o), offsizey(o.offsizey) {}

    // The toon materials of this object and every object below it (the renderers' own copies),
    // each once.
    std::vector<WeakRef<Material>> mMatList;
    float ShadowInvLen = 0.27f;
    Vector4 lastWorldPos{0, 0, 0, 0};
    float offsizey = 0;

    void UpdateShadowPlane();
    // Writes position, light direction and plane when the model moved (squared distance 0.1 or
    // more) on frames the frame hub updates, while the bound unit is in view and a light exists.
    void UpdateShader();
    // Nothing in the runtime binds a unit; until a caller does, the per-frame refresh stays idle.
    void SetPlayer(ClientCharacter* player);
    ClientCharacter* character() const { return character_.get(); }

    void onCreated() override;
    void onFrame() override { UpdateShader(); }

private:
    UnitRef character_;
};
