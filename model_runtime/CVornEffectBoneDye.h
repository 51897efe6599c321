#pragma once
// Tints a skinned mesh in a team or skin colour (bone dye) and suspends the mesh's colour track
// while the tint holds. The importer adds it to a mesh whose visibility bone is a dye bone
// ("bone_dye" in its name); units and effect instances collect and tint them.
#include <cstdint>

#include "engine/CloneMap.h"
#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "model_runtime/CVornEffectManagerMesh.h"

class CVornEffectBoneDye : public Component {
    ENGINE_COMPONENT(CVornEffectBoneDye)
    ENGINE_CLONEABLE(CVornEffectBoneDye)

public:
    WeakRef<CVornEffectManagerMesh> _meshmanager;
    bool isMainShader = false;
    WeakRef<Renderer> _renderer;
    WeakRef<Material> _material;
    Color defultColor{1, 1, 1, 1};  // the colour a reset restores

    // A packed colour (red in bits 0-7, green 8-15, blue 16-23), tinted at alpha 0.5.
    void SetBoneDyeColor(uint32_t color);
    // Holds the colour: the mesh's colour track stops writing the material until the reset.
    void SetBoneDyeColor(const Color& color);
    // Restores the colour read at the first use; colour keys apply again from the next frame.
    void ResetBoneDyeColor();

    void onStarted() override { EnsureInit(); }
    void remapReferences(const CloneMap& map) override;

private:
    // Reads the renderer, material and default colour once: at the first run, or at the first
    // tint when that comes earlier, so a tint is never taken for the default.
    void EnsureInit();
    void Apply(const Color& c);
    bool _inited = false;
};
