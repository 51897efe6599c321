#pragma once
// The frame-keyed tracks of a built mesh or billboard: visibility, texture scrolling, atlas tiles,
// colour and dissolve keys, one entry per frame of the model's timeline. The importer fills the key
// data; the track owner (CVornEffectManagerMesh) binds each track to the part object and hands it
// the frame. A track writes a material property only when the keyed value changed.
#include <cstdint>
#include <vector>

#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/Renderer.h"

class SceneObject;

namespace XVornEffectManager {

// What every track offers its owner.
class IEffectInterface {
public:
    virtual ~IEffectInterface() = default;
    // Resets or primes the track (changeani: restarted for an action change at frame key).
    virtual void Start(bool changeani, int32_t key) = 0;
    // Applies frame key; answers whether the part is visible at that frame.
    virtual bool Update(int32_t key, int32_t StartFrame, bool _visiable) = 0;
    // Binds the track to the part object; true when the track can run.
    virtual bool SetObjectMain(SceneObject* obj) = 0;
    virtual void EffectStop() { bActive = false; }
    virtual void EffectConinue() { bActive = true; }

    bool bActive = false;
};

// Whether the part shows at a frame.
class CVornEffectMeshVisible : public IEffectInterface {
public:
    std::vector<bool> bVisible;  // empty: no visibility keys (always shown)
    int32_t _count = -1;

    void Start(bool, int32_t) override {}
    // The entry at min(key, last); true without keys or for a negative key.
    bool Update(int32_t key, int32_t StartFrame, bool _visiable) override;
    bool SetObjectMain(SceneObject* obj) override;
};

enum class EffWrapMode : int32_t { REPEATE = 0, CLAMP = 1 };

// Texture scrolling: steady speeds (REPEATE), or one offset per frame (CLAMP).
class CVornEffectMeshUV : public IEffectInterface {
public:
    float fUSpeed = 0.0f;
    float fVSpeed = 0.0f;
    std::vector<float> offestX;
    std::vector<float> offestY;
    EffWrapMode _WrapMode = EffWrapMode::REPEATE;

    void Start(bool, int32_t) override;
    bool Update(int32_t key, int32_t StartFrame, bool _visiable) override;
    // Takes the renderer's own material, keeping an earlier one when the object has no renderer.
    bool SetObjectMain(SceneObject* obj) override;
    // Scroll state is not switched by stop and continue.
    void EffectStop() override {}
    void EffectConinue() override {}

    WeakRef<Material> _material;
    bool _uvspeedset = false;
    float _lastU = 0.0f;  // last offsets written (unnegated)
    float _lastV = 0.0f;
};

// Atlas playback: tile counts across and down; the shader steps through the tiles itself.
class CVornEffectMeshFrameByFrame : public IEffectInterface {
public:
    int32_t flipX = 1;
    int32_t flipY = 1;
    float speed = 0.0f;
    int32_t FrameIndex = 0;

    // "_UV" = (flipX, flipY, 0, 0).
    void Start(bool, int32_t) override;
    bool Update(int32_t, int32_t, bool) override { return true; }
    // When active and the object has a material: "_tile" = 1 and "_tile_speed" = 30.
    bool SetObjectMain(SceneObject* obj) override;

    WeakRef<Material> _material;
};

// Colour per frame, or one static colour (_DefaultColor, applied once at binding).
class CVornEffectMeshColor : public IEffectInterface {
public:
    std::vector<Color> _Color;
    Color _DefaultColor;
    int32_t iFrameIndex = 0;

    void Start(bool changeani, int32_t key) override;
    bool Update(int32_t key, int32_t StartFrame, bool _visiable) override;
    // False for a static colour: it is written here and the track is never listed.
    bool SetObjectMain(SceneObject* obj) override;

    // Holds (or releases) a colour: while forced, frames change no colour. Applies it at once.
    void SetForceColor(const Color& color, bool isforce);
    void SetMeshColor(const Color& color);
    // Forgets the last colour written, so the next keyed frame writes again.
    void ForgetLastColor() { _hasLast = false; }

    WeakRef<Renderer> _renderer;
    WeakRef<Material> _material;
    Color _lastcolor{0, 0, 0, 0};
    bool isMainShader = false;
    bool isForce = false;

private:
    bool _hasLast = true;  // _lastcolor is what the material holds
};

// Dissolve threshold per frame.
class CVornEffectMeshDissolve : public IEffectInterface {
public:
    std::vector<float> _Dissolve;

    // "_dissolve" = the first threshold.
    void Start(bool, int32_t) override;
    bool Update(int32_t key, int32_t StartFrame, bool _visiable) override;
    // Needs a renderer, its material and at least one threshold.
    bool SetObjectMain(SceneObject* obj) override;

    WeakRef<Renderer> _renderer;
    WeakRef<Material> _material;
    float _lastvalue = 0.0f;
    bool _hasLast = false;
};

// The entry of keys at min(key, last), key below 0 taken as 0; keys must not be empty.
template <class T>
T KeyAt(const std::vector<T>& keys, int32_t key) {
    const size_t last = keys.size() - 1;
    const size_t i = key < 0 ? 0 : static_cast<size_t>(key);
    return keys[i < last ? i : last];
}

}  // namespace XVornEffectManager
