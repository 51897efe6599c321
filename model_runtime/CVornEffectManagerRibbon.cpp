/*
 * Shows or hides a ribbon's mesh renderer from a per-frame list of flags combined with the part's
 * display switch. onCreated looks up the renderer and marker, shares the renderer with the track
 * and marks the owner complete when all three are present. FrameUpdate then asks the track for its
 * flag and changes the renderer when the answer differs from its current state.
 */
#include "model_runtime/CVornEffectManagerRibbon.h"

#include "engine/SceneObject.h"

namespace XVornEffectManager {

bool CVornEffectRibbonVisible::Update(int32_t key, int32_t, bool _visiable) {
    // A key past the end counts as shown: with 3 flags, key 5 answers true even if the last flag
    // is false.
    if (!_visiable || key < 0 || static_cast<size_t>(key) >= bVisible.size()) return true;
    return bVisible[static_cast<size_t>(key)];
}

bool CVornEffectRibbonVisible::SetObjectMain(SceneObject* obj) {
    if (!obj) return false;
    _renderer = obj->get<MeshRenderer>();
    _Trail = obj->get<RibbonTrail>();
    return _renderer.get() && _Trail.get();
}

}  // namespace XVornEffectManager

void CVornEffectManagerRibbon::onCreated() {
    SceneObject* obj = sceneObject();
    if (!_renderer.get()) _renderer = obj->get<MeshRenderer>();
    if (!_displaypart.get()) _displaypart = obj->get<DisplayPart>();
    // The importer adds the marker and fills the track after the owner: the template's owner
    // stays incomplete, its copies complete when they are created.
    if (_renderer.get() && _displaypart.get() && _visible) {
        _visible->_renderer = _renderer;
        _complate = true;
    }
    FrameUpdate(0);
}

void CVornEffectManagerRibbon::FrameUpdate(int32_t key) {
    // An incomplete owner takes the ribbon as shown, so the display switch alone decides if there
    // is a marker.
    bool v = _complate && _visible ? _visible->Update(key, 0, true) : true;
    if (DisplayPart* part = _displaypart.get()) v = v && part->_display;
    if (MeshRenderer* r = _renderer.get())
        if (r->enabled() != v) r->setEnabled(v);
}

void CVornEffectManagerRibbon::remapReferences(const CloneMap& map) {
    _renderer = map.remap(_renderer);
    _displaypart = map.remap(_displaypart);
    if (_visible) {
        _visible->_Trail = map.remap(_visible->_Trail);
        _visible->_renderer = map.remap(_visible->_renderer);
    }
}
