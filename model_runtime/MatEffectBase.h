#pragma once
// Material effects of a model's renderer: switch the shaders of the renderer's toon materials by a
// small word of effect bits (opaque or transparent, outline, no shadow) and forward named shader
// properties to them. Heroes pick one of four shader variants (PlayerMatEffect); monsters only add
// or drop the no-shadow twin of each material's own shader (MonsterMatEffect). The model component
// finds them below its model and drives them; units reach them only through it. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Material.h"
#include "engine/Shader.h"
#include "engine/Vector4.h"
#include "model_runtime/CVornManager.h"

enum eMatEffectType : uint32_t {
    eNone = 0,
    eOpacity = 1,
    eTransparency = 2,
    eOutline = 4,
    eDissolve = 8,  // carried; selects no shader here
    eNoShadow = 16,
};

class MatEffectBase : public Component, public IVornMatEffect {
    ENGINE_COMPONENT(MatEffectBase)
    ENGINE_CLONEABLE(MatEffectBase)

public:
    MatEffectBase() = default;
    // A copy starts without materials and with an empty word: they belong to the source's renderer.
    MatEffectBase(const MatEffectBase& o) : Component(o), IVornMatEffect() {}

    // The renderer's toon materials (its own copies), each once; empty until an OnInit finds some.
    std::vector<WeakRef<Material>> _materials;
    bool _materialsSet = false;  // the "null" state of the list: no toon material found yet
    uint32_t _matType = eNone;

    // Collects the toon materials of the renderer on this object (a later call replaces them only
    // when it finds some), then applies the empty word once when no bit was set yet.
    void OnInit() override;
    // Opaque, plus no-shadow and outline from the unit registry's switches; 0 without materials.
    void Clear() override;
    bool HasMatEffect(uint32_t mattype) const { return (_matType & mattype) != 0; }
    // Shaders change only when the word changes.
    void EnableMatEffect(uint32_t mattype) override;
    void DisableMatEffect(uint32_t mattype) override;
    virtual void ChangeMatEffect() {}
    // Each material that has a property of that name gets the value.
    void SetMatProperty(const std::string& name, const Vector4& value) override;
    void SetMatProperty(const std::string& name, float value) override;
    void SetMatProperty(const std::string& name, int32_t value) override;
    void SetMatProperty(const std::string& name, const Color& value) override;

    void onDestroyed() override;

protected:
    // The shader of that name from the asset manager's lookup; null when it cannot be resolved.
    static Shader* LookUpShader(const std::string& name);
    static inline const std::string kNoShadow = "_noshadow";
};

class PlayerMatEffect : public MatEffectBase {
    ENGINE_COMPONENT(PlayerMatEffect)
    ENGINE_CLONEABLE(PlayerMatEffect)

public:
    static inline const std::string eOpacityShaderName = "Mobile/Toon/Hero";
    static inline const std::string TransparencyShaderName = "Mobile/Toon/Hero_TransClipping";
    static inline const std::string OpacityOutLineShaderName = "Mobile/Toon/Hero_outline";
    static inline const std::string TransparencyOutLineShaderName = "Mobile/Toon/Hero_TransClipping_outline";

    // Replacements for the four defaults, by index: opaque, transparent, opaque with outline,
    // transparent with outline. May be shorter than four; a missing entry falls back.
    std::vector<WeakRef<Shader>> customShaders;
    // The hero's own first shader is transparent: a shader switch keeps the material's queue.
    bool bDefultTrans = false;

    PlayerMatEffect() = default;
    // A copy takes the template settings only.
    PlayerMatEffect(const PlayerMatEffect& o)
        : MatEffectBase(o), customShaders(o.customShaders), bDefultTrans(o.bDefultTrans) {}

    int32_t length() const { return static_cast<int32_t>(customShaders.size()); }
    void OnInit() override;
    void ChangeMatEffect() override;
    // The shader name the current bits choose (before the no-shadow suffix).
    std::string ChosenShaderName() const;
};

class MonsterMatEffect : public MatEffectBase {
    ENGINE_COMPONENT(MonsterMatEffect)
    ENGINE_CLONEABLE(MonsterMatEffect)

public:
    MonsterMatEffect() = default;
    MonsterMatEffect(const MonsterMatEffect& o) : MatEffectBase(o) {}
    void ChangeMatEffect() override;
};
