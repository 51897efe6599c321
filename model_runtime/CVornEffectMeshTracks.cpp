/*
 * Holds the tracks that turn a frame key into renderer material values or a shown-or-hidden
 * answer. SetObjectMain binds a track to the object's material and tells the owner whether the
 * track is usable, Start writes the opening values, and Update applies one key. The scroll, colour
 * and dissolve tracks remember what they last wrote to skip repeated writes, and binding to a
 * different material drops that memory so the new one gets its values.
 */
#include "model_runtime/CVornEffectMeshTracks.h"

#include <cmath>

#include "engine/SceneObject.h"
#include "model_runtime/ToonShader.h"

namespace XVornEffectManager {

namespace {

constexpr float kAlphaShown = 1e-6f;
constexpr float kOffsetTolerance = 1e-6f;

// Hands the renderer back separately, so a caller can tell a missing renderer from one without a
// material.
Material* OwnMaterial(SceneObject* obj, Renderer** rendererOut = nullptr) {
    Renderer* r = obj ? obj->get<Renderer>() : nullptr;
    if (rendererOut) *rendererOut = r;
    return r ? r->material() : nullptr;
}

}  // namespace

// Visibility.

bool CVornEffectMeshVisible::Update(int32_t key, int32_t, bool) {
    if (bVisible.empty() || key < 0) return true;
    const size_t i = static_cast<size_t>(key);
    // Past the end the last key holds: with 3 keys, key 7 reads entry 2.
    return bVisible[i < bVisible.size() ? i : bVisible.size() - 1];
}

bool CVornEffectMeshVisible::SetObjectMain(SceneObject* obj) {
    return obj && obj->get<Renderer>() != nullptr;
}

// Scrolling.

bool CVornEffectMeshUV::SetObjectMain(SceneObject* obj) {
    Renderer* r = obj ? obj->get<Renderer>() : nullptr;
    if (r) {
        Material* m = r->material();
        // A new material holds none of the values written to the old one.
        if (m != _material.get()) {
            _uvspeedset = false;
            _lastU = _lastV = 0.0f;
        }
        _material = m;
    }
    // Without a renderer the earlier material stays bound, and the answer depends on whether it
    // still exists.
    return _material.get() != nullptr;
}

void CVornEffectMeshUV::Start(bool, int32_t) {
    if (Material* m = _material.get()) {
        m->setFloat("_U_panner", fUSpeed);
        m->setFloat("_V_panner", fVSpeed);
    }
}

bool CVornEffectMeshUV::Update(int32_t key, int32_t StartFrame, bool _visiable) {
    Material* m = _material.get();
    if (!m || key < StartFrame || !_visiable) return true;
    if (_WrapMode == EffWrapMode::REPEATE) {
        // In this mode the speeds are constant, so one write per material is enough and later
        // frames return at once.
        if (!_uvspeedset) {
            m->setFloat("_U_panner", fUSpeed);
            m->setFloat("_V_panner", fVSpeed);
            _uvspeedset = true;
        }
        return true;
    }
    if (key < 0) return true;
    const size_t i = static_cast<size_t>(key);
    // Past the end of the list nothing is written, so the last offset stays. The same goes for a
    // change smaller than the tolerance.
    if (i < offestX.size() && std::fabs(offestX[i] - _lastU) >= kOffsetTolerance) {
        _lastU = offestX[i];
        m->setFloat("_U_panner_once", _lastU);
    }
    if (i < offestY.size() && std::fabs(offestY[i] - _lastV) >= kOffsetTolerance) {
        _lastV = offestY[i];
        // The sign is turned for the material only; _lastV keeps the key's own value so that the
        // comparison with the list works. An entry of 0.25 is written as -0.25.
        m->setFloat("_V_panner_once", -_lastV);
    }
    return true;
}

// Atlas tiles.

bool CVornEffectMeshFrameByFrame::SetObjectMain(SceneObject* obj) {
    Material* m = OwnMaterial(obj);
    // An inactive track is refused before anything is written to the material.
    if (!m || !bActive) return false;
    _material = m;
    m->setFloat("_tile", 1.0f);
    m->setFloat("_tile_speed", 30.0f);
    return true;
}

void CVornEffectMeshFrameByFrame::Start(bool, int32_t) {
    if (Material* m = _material.get())
        m->setVector("_UV", Vector4(static_cast<float>(flipX), static_cast<float>(flipY), 0, 0));
}

// Colour.

bool CVornEffectMeshColor::SetObjectMain(SceneObject* obj) {
    Renderer* r = nullptr;
    Material* m = OwnMaterial(obj, &r);
    if (!r) return false;
    _renderer = r;
    if (m != _material.get()) _hasLast = false;
    _material = m;
    isMainShader = IsToonMobileShader(m);
    if (!_Color.empty()) return m != nullptr;
    if (m) m->setColor("_diffusecolor", _DefaultColor);
    // Refuses the track although the colour was applied: there are no keys to follow, so one write
    // is enough.
    return false;
}

void CVornEffectMeshColor::Start(bool, int32_t) {
    isMainShader = IsToonMobileShader(_material.get());
    if (!_Color.empty()) SetMeshColor(_Color[0]);
    isForce = false;
}

bool CVornEffectMeshColor::Update(int32_t key, int32_t StartFrame, bool) {
    if (_Color.empty()) return true;
    const Color c = KeyAt(_Color, key);
    // Before the start frame the material is left alone, but the key's alpha still decides whether
    // the part shows.
    if (key < StartFrame) return c.a >= kAlphaShown;
    // Follows the key even while a colour is forced, clamped to the list: with 4 keys, key 9 gives
    // 3 and key -2 gives 0.
    iFrameIndex = key < 0 ? 0 : std::min<int32_t>(key, static_cast<int32_t>(_Color.size()) - 1);
    // A forced colour keeps the part shown, whatever alpha the key has.
    if (isForce) return true;
    if (!_hasLast || c != _lastcolor) {
        SetMeshColor(c);
        _lastcolor = c;
        _hasLast = true;
    }
    return c.a >= kAlphaShown;
}

void CVornEffectMeshColor::SetForceColor(const Color& color, bool isforce) {
    // The colour is written in either case; the flag decides whether the keys are held off
    // afterwards.
    isForce = isforce;
    SetMeshColor(color);
}

void CVornEffectMeshColor::SetMeshColor(const Color& color) {
    ApplyTint(_material.get(), isMainShader, color);
}

// Dissolve.

bool CVornEffectMeshDissolve::SetObjectMain(SceneObject* obj) {
    Renderer* r = nullptr;
    Material* m = OwnMaterial(obj, &r);
    // Checked before anything is stored, so a failed bind leaves the earlier renderer and material
    // in place.
    if (!r || !m || _Dissolve.empty()) return false;
    if (m != _material.get()) _hasLast = false;
    _renderer = r;
    _material = m;
    return true;
}

void CVornEffectMeshDissolve::Start(bool, int32_t) {
    Material* m = _material.get();
    if (!m || _Dissolve.empty()) return;
    // Remembering the first value spares frame 0 a second write of the same number.
    _lastvalue = _Dissolve[0];
    _hasLast = true;
    m->setFloat("_dissolve", _lastvalue);
}

bool CVornEffectMeshDissolve::Update(int32_t key, int32_t StartFrame, bool _visiable) {
    Material* m = _material.get();
    // A hidden part skips the write and the memory together, so the first shown frame still sees
    // the difference and writes the current value.
    if (!m || _Dissolve.empty() || key < StartFrame || !_visiable) return true;
    const float v = KeyAt(_Dissolve, key);
    if (!_hasLast || v != _lastvalue) {
        _lastvalue = v;
        _hasLast = true;
        m->setFloat("_dissolve", v);
    }
    return true;
}

}  // namespace XVornEffectManager
