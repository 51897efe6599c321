// The base of every renderer: an enabled switch, material slots, sorting, shadow and lightmap
// settings, and bounds. Headless: renderers keep this state for the code that sets and reads it;
// nothing is drawn.
//
// Materials: each slot refers to a shared material (an asset, or another renderer's). Asking for a
// slot's own material (material(), materials()) replaces a shared material by a copy that belongs
// to this renderer, once; later asks answer the same copy. Writes to that copy reach neither the
// shared material nor any other renderer. The copies die with the renderer. A copy of a renderer
// (template copies) shares the shared slots and makes its own on first ask; a slot holding the
// source's own copy is copied at once (the source's copy dies with the source).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector4.h"

class Material;

enum class ShadowCastingMode : uint8_t { Off = 0, On = 1, TwoSided = 2, ShadowsOnly = 3 };

class Renderer : public Component {
    ENGINE_COMPONENT(Renderer)
public:
    Renderer() = default;
    ~Renderer() override;

    void setEnabled(bool on) { setEnabledFlag(on); }

    // Slot 0's shared material (null without slots).
    Material* sharedMaterial() const;
    // Sets slot 0, adding it when there are no slots.
    void setSharedMaterial(Material* m);
    std::vector<Material*> sharedMaterials() const;
    void setSharedMaterials(const std::vector<Material*>& ms);
    size_t materialCount() const { return slots_.size(); }

    // Slot 0's own copy, made on first ask (null when the slot is empty or there are no slots).
    Material* material();
    // The same as setSharedMaterial: the next material() copies m (m itself is never written).
    void setMaterial(Material* m);
    // Every slot's own copy, made where missing.
    std::vector<Material*> materials();
    void setMaterials(const std::vector<Material*>& ms);
    // Whether m is a copy this renderer made.
    bool ownsMaterial(const Material* m) const;

    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int o) { sortingOrder_ = o; }
    // The sorting layer by name ("Default" until set); kept, nothing sorts headless.
    const std::string& sortingLayerName() const { return sortingLayerName_; }
    void setSortingLayerName(std::string name) { sortingLayerName_ = std::move(name); }
    ShadowCastingMode shadowCastingMode() const { return shadowCasting_; }
    void setShadowCastingMode(ShadowCastingMode m) { shadowCasting_ = m; }
    bool receiveShadows() const { return receiveShadows_; }
    void setReceiveShadows(bool on) { receiveShadows_ = on; }
    // -1: no lightmap.
    int lightmapIndex() const { return lightmapIndex_; }
    void setLightmapIndex(int i) { lightmapIndex_ = i; }
    // (scale x, scale y, offset x, offset y) into the lightmap.
    const Vector4& lightmapScaleOffset() const { return lightmapScaleOffset_; }
    void setLightmapScaleOffset(const Vector4& v) { lightmapScaleOffset_ = v; }

    // The box around what is drawn, in the object's own space (the base has none: an empty box).
    virtual Bounds localBounds() const { return Bounds(); }
    // localBounds() moved into world space: the box around its eight transformed corners.
    virtual Bounds bounds() const;

protected:
    Renderer(const Renderer& other);
    // The box around b's eight corners moved by m.
    static Bounds transformBounds(const Bounds& b, const Matrix4x4& m);

private:
    Material* ownCopy(size_t slot);
    std::vector<WeakRef<Material>> slots_;
    std::vector<WeakRef<Material>> copies_;  // made by this renderer
    int sortingOrder_ = 0;
    std::string sortingLayerName_ = "Default";
    ShadowCastingMode shadowCasting_ = ShadowCastingMode::On;
    bool receiveShadows_ = true;
    int lightmapIndex_ = -1;
    Vector4 lightmapScaleOffset_{1, 1, 0, 0};
};
