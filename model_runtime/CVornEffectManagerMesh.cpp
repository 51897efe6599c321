/*
 * Turns the frame number of an action into what a mesh part shows. Start binds the tracks that are
 * present and sorts the usable ones into two lists, and FrameUpdateR runs both against the
 * renderer: the pre list votes on visibility, the part's display switch is added, and the post
 * list receives the result. Start has to run first, because frames do nothing until it has found
 * both renderer and marker. After a material swap, RebindListedTracks points the listed tracks at
 * the new material.
 */
#include "model_runtime/CVornEffectManagerMesh.h"

#include "core/Tool.h"
#include "engine/SceneObject.h"

using namespace XVornEffectManager;

IEffectInterface* CVornEffectManagerMesh::track(Kind k) {
    switch (k) {
        case Kind::Visible:
            return _visible ? &*_visible : nullptr;
        case Kind::Color:
            return _color ? &*_color : nullptr;
        case Kind::UV:
            return _uv ? &*_uv : nullptr;
        case Kind::Dissolve:
            return _dissolve ? &*_dissolve : nullptr;
    }
    return nullptr;
}

void CVornEffectManagerMesh::Start() {
    _preeffectcount = _posteffectcount = 0;
    changeColorIndex = -1;
    _colorchangeperframe = false;
    SceneObject* obj = sceneObject();
    if (_frame && _frame->SetObjectMain(obj)) _frame->Start(false, 0);
    if (_visible && _visible->SetObjectMain(obj)) _preeffects[_preeffectcount++] = Kind::Visible;
    // A colour track without keys writes its default colour while binding and answers false. It
    // then stays unlisted with _colorchangeperframe false, which FrameUpdateR takes as a static
    // colour.
    if (_color && _color->SetObjectMain(obj)) {
        changeColorIndex = _preeffectcount;
        _preeffects[_preeffectcount++] = Kind::Color;
        if (!bSkipChangeColor) {
            _color->Start(false, 0);
        } else {
            // A tint holds the colour: the start releases a forced colour but writes none.
            _color->isForce = false;
            _color->ForgetLastColor();
        }
        _colorchangeperframe = true;
    }
    if (_uv && _uv->SetObjectMain(obj)) {
        _posteffects[_posteffectcount++] = Kind::UV;
        _uv->Start(false, 0);
    }
    if (_dissolve && _dissolve->SetObjectMain(obj)) {
        _posteffects[_posteffectcount++] = Kind::Dissolve;
        _dissolve->Start(false, 0);
    }
    _renderer = obj ? obj->get<Renderer>() : nullptr;
    _displaypart = obj ? obj->get<DisplayPart>() : nullptr;
    _complate = _renderer.get() && _displaypart.get();
    FrameUpdateR(0, true);
}

void CVornEffectManagerMesh::FrameUpdateR(int32_t key, bool _visiable) {
    Renderer* r = _renderer.get();
    DisplayPart* part = _displaypart.get();
    if (!_complate || !r || !part) return;
    bool v = true;
    for (int i = 0; i < _preeffectcount; ++i) {
        // A skipped colour track has no vote either, so a key with alpha 0 does not hide the part
        // while a tint holds the colour.
        if (bSkipChangeColor && _preeffects[i] == Kind::Color) continue;
        // Every listed track sees the frame, also after one has said hidden.
        const bool shownHere = track(_preeffects[i])->Update(key, StartFrame, _visiable);
        v = v && shownHere;
    }
    // A static colour that is fully transparent hides the part for good.
    if (!_colorchangeperframe && _color && _color->_DefaultColor.a < Tool::PRECISION) v = false;
    const bool shown = part->_display && v;
    if (r->enabled() != shown) r->setEnabled(shown);
    // These tracks get the final answer, not _visiable. On a hidden part they write nothing and
    // catch up at the next shown frame.
    for (int i = 0; i < _posteffectcount; ++i) track(_posteffects[i])->Update(key, StartFrame, shown);
}

void CVornEffectManagerMesh::SetCustomRenderColor(bool flag) {
    // Tests the old flag, so it must come before the assignment; resuming a track that was not
    // suspended forgets nothing.
    if (bSkipChangeColor && !flag && _color) _color->ForgetLastColor();
    bSkipChangeColor = flag;
}

void CVornEffectManagerMesh::RebindListedTracks() {
    SceneObject* obj = sceneObject();
    for (int i = 0; i < _preeffectcount; ++i) track(_preeffects[i])->SetObjectMain(obj);
    for (int i = 0; i < _posteffectcount; ++i) track(_posteffects[i])->SetObjectMain(obj);
}

void CVornEffectManagerMesh::remapReferences(const CloneMap& map) {
    _renderer = map.remap(_renderer);
    _displaypart = map.remap(_displaypart);
    if (_color) _color->_renderer = map.remap(_color->_renderer);
    if (_dissolve) _dissolve->_renderer = map.remap(_dissolve->_renderer);
}
