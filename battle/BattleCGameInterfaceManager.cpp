#include "battle/BattleCGameInterfaceManager.h"

#include <cmath>

#include "battle/CameraController.h"
#include "battle/MouseInput.h"
#include "core/Extensions.h"
#include "effects/DevicePerformanceUtil.h"
#include "engine/Camera.h"
#include "engine/Layers.h"
#include "engine/PostProcessing.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "lua/LuaObject.h"
#include "units/ClientCharacterManager.h"

namespace Saroq {

BattleCGameInterfaceManager::BattleCGameInterfaceManager() = default;
BattleCGameInterfaceManager::~BattleCGameInterfaceManager() = default;

void BattleCGameInterfaceManager::addObsever() {
    if (s_patch.IsPatched(kaddObsever)) [[unlikely]]
        return s_patch.Call(kaddObsever, this);
    SignleBase::addObsever();
    Bind();
}

void BattleCGameInterfaceManager::Init() {
    if (s_patch.IsPatched(kInit)) [[unlikely]]
        return s_patch.Call(kInit, this);
}

SceneObject* BattleCGameInterfaceManager::CreateRig() {
    SceneObject* rig = SceneObject::create("cameraParentObj");
    rig->transform()->setLocalPosition({0, 14.5f, 0});
    rig->setKeepAcrossLoads(true);
    cameraParentObj = rig;
    return rig;
}

void BattleCGameInterfaceManager::Start() {
    if (s_patch.IsPatched(kStart)) [[unlikely]]
        return s_patch.Call(kStart, this);
    SceneObject* rig = cameraParentObj.get();
    if (rig == nullptr) rig = CreateRig();
    DelCamera();
    MouseInput* mouse = rig->add<MouseInput>();
    // The previous controller is dropped; the new one becomes CameraController::Instance.
    cameraController.reset();
    cameraController = std::make_unique<CameraController>(rig, mouse);
    if (cacheID != 0) cameraController->SetFocus(cacheID, cacheisSide);
    rig->add<KeyboardInput>();
    _isruning = true;
    GetOrCreateSoundListener();
}

SceneObject* BattleCGameInterfaceManager::GetOrCreateSoundListener() {
    if (s_patch.IsPatched(kGetOrCreateSoundListener)) [[unlikely]]
        return s_patch.Invoke<SceneObject*>(kGetOrCreateSoundListener, this);
    if (SceneObject* existing = soundListenerObj.get()) return existing;
    SceneObject* rig = cameraParentObj.get();
    if (rig == nullptr) return nullptr;
    // The audio middleware's 3D listener belongs on this object; no audio layer exists yet, so the
    // object is placed and kept without one.
    SceneObject* listener = SceneObject::create("soundListener");
    listener->transform()->setParent(rig->transform());
    listener->transform()->setLocalPosition({0, 0, 0});
    listener->transform()->setLocalRotation(Quaternion::identity());
    listener->transform()->setLocalScale({1, 1, 1});
    soundListenerObj = listener;
    return listener;
}

void BattleCGameInterfaceManager::InitCamera() {
    if (s_patch.IsPatched(kInitCamera)) [[unlikely]]
        return s_patch.Call(kInitCamera, this);
    SceneObject* camObj = SceneObject::find("Main Camera");
    if (camObj == nullptr) return;
    Camera* cam = camObj->get<Camera>();
    if (cam == nullptr || cam == _maincamera.get()) return;
    DelCamera();
    SceneObject* rig = cameraParentObj.get();
    if (rig == nullptr && cameraController) rig = CreateRig();
    if (rig == nullptr) return;
    Transform* ct = camObj->transform();
    CameraController::__heighttarget = ct->position().y;
    CameraController::_defHeighttarget = ct->position().y;
    Transform* rt = rig->transform();
    rt->setPosition({ct->position().x, rt->position().y, ct->position().z});
    rt->setRotation(ct->rotation());
    rt->setLocalScale(ct->localScale());
    ct->setParent(rt, false);
    ct->setLocalPosition({0, 0, 0});
    ct->setLocalRotation(Quaternion::identity());
    ct->setLocalScale({1, 1, 1});
    _maincamera = cam;
    GetPostProcessComponent();
}

void BattleCGameInterfaceManager::DelCamera() {
    if (s_patch.IsPatched(kDelCamera)) [[unlikely]]
        return s_patch.Call(kDelCamera, this);
    if (cameraController) cameraController->ClearTargetLookPos();
    if (Camera* cam = _maincamera.get()) {
        _maincamera = nullptr;
        Object::destroy(cam->sceneObject());
    }
}

void BattleCGameInterfaceManager::DestroyCamera() {
    if (s_patch.IsPatched(kDestroyCamera)) [[unlikely]]
        return s_patch.Call(kDestroyCamera, this);
    if (SceneObject* rig = cameraParentObj.get()) {
        Object::destroy(rig);
        cameraParentObj = nullptr;
    }
    cacheID = 0;
    cacheisSide = false;
}

void BattleCGameInterfaceManager::End() {
    if (s_patch.IsPatched(kEnd)) [[unlikely]]
        return s_patch.Call(kEnd, this);
    // The hero sound bank is released by the sound layer, which does not exist yet.
    _isruning = false;
}

void BattleCGameInterfaceManager::SetFocus(uint32_t id, bool isSide) {
    if (s_patch.IsPatched(kSetFocus)) [[unlikely]]
        return s_patch.Call(kSetFocus, this, id, isSide);
    cacheID = id;
    cacheisSide = isSide;
    if (cameraController) cameraController->SetFocus(id, isSide);
}

void BattleCGameInterfaceManager::GetPostProcessComponent() {
    if (s_patch.IsPatched(kGetPostProcessComponent)) [[unlikely]]
        return s_patch.Call(kGetPostProcessComponent, this);
    SceneObject* all = SceneObject::find("OtherRoot/GGP_all");
    GGP_all = all;
    if (all != nullptr) {
        if (Transform* h = all->transform()->childByName("high")) high = h->sceneObject();
        if (Transform* m = all->transform()->childByName("mid")) mid = m->sceneObject();
        SetGGPLevel(DevicePerformanceUtil::currentLv);
    }
    Camera* cam = _maincamera.get();
    if (cam == nullptr) return;
    ppl = cam->sceneObject()->get<PostProcessLayer>();
    if (!ppl) return;
    SceneObject* pps = SceneObject::find("OtherRoot/PPS");
    if (pps == nullptr) return;
    // The effect settings are read through the volume from now on (bloomLayer() and the others).
    volume = pps->get<PostProcessVolume>();
}

Bloom* BattleCGameInterfaceManager::bloomLayer() const {
    PostProcessVolume* v = volume.get();
    return v ? v->profile().get<Bloom>() : nullptr;
}

ChromaticAberration* BattleCGameInterfaceManager::chromatLayer() const {
    PostProcessVolume* v = volume.get();
    return v ? v->profile().get<ChromaticAberration>() : nullptr;
}

ColorGrading* BattleCGameInterfaceManager::colorGradingLayer() const {
    PostProcessVolume* v = volume.get();
    return v ? v->profile().get<ColorGrading>() : nullptr;
}

Vignette* BattleCGameInterfaceManager::vignetLayer() const {
    PostProcessVolume* v = volume.get();
    return v ? v->profile().get<Vignette>() : nullptr;
}

void BattleCGameInterfaceManager::SetPostProcessEnable(bool enable) {
    if (s_patch.IsPatched(kSetPostProcessEnable)) [[unlikely]]
        return s_patch.Call(kSetPostProcessEnable, this, enable);
    if (PostProcessLayer* l = ppl.get()) l->setEnabled(enable);
}

void BattleCGameInterfaceManager::SetBloomLayerEnable(bool enable) {
    if (s_patch.IsPatched(kSetBloomLayerEnable)) [[unlikely]]
        return s_patch.Call(kSetBloomLayerEnable, this, enable);
    if (PostProcessEffectSettings* e = bloomLayer()) e->setEnabled(enable);
}

void BattleCGameInterfaceManager::SetChromaticLayerEnable(bool enable) {
    if (s_patch.IsPatched(kSetChromaticLayerEnable)) [[unlikely]]
        return s_patch.Call(kSetChromaticLayerEnable, this, enable);
    if (PostProcessEffectSettings* e = chromatLayer()) e->setEnabled(enable);
}

void BattleCGameInterfaceManager::SetVignetteLayerEnable(bool enable) {
    if (s_patch.IsPatched(kSetVignetteLayerEnable)) [[unlikely]]
        return s_patch.Call(kSetVignetteLayerEnable, this, enable);
    if (PostProcessEffectSettings* e = vignetLayer()) e->setEnabled(enable);
}

void BattleCGameInterfaceManager::SetColorGradingayerEnable(bool enable) {
    if (s_patch.IsPatched(kSetColorGradingayerEnable)) [[unlikely]]
        return s_patch.Call(kSetColorGradingayerEnable, this, enable);
    if (PostProcessEffectSettings* e = colorGradingLayer()) e->setEnabled(enable);
}

bool BattleCGameInterfaceManager::GetPostProcessEnable() {
    if (s_patch.IsPatched(kGetPostProcessEnable)) [[unlikely]]
        return s_patch.Invoke<bool>(kGetPostProcessEnable, this);
    PostProcessLayer* l = ppl.get();
    return l != nullptr && l->enabled();
}

bool BattleCGameInterfaceManager::GetBloomLayerEnable() {
    if (s_patch.IsPatched(kGetBloomLayerEnable)) [[unlikely]]
        return s_patch.Invoke<bool>(kGetBloomLayerEnable, this);
    const PostProcessEffectSettings* e = bloomLayer();
    return e != nullptr && e->enabled();
}

bool BattleCGameInterfaceManager::GetChromaticLayerEnable() {
    if (s_patch.IsPatched(kGetChromaticLayerEnable)) [[unlikely]]
        return s_patch.Invoke<bool>(kGetChromaticLayerEnable, this);
    const PostProcessEffectSettings* e = chromatLayer();
    return e != nullptr && e->enabled();
}

bool BattleCGameInterfaceManager::GetVignetteLayerEnable() {
    if (s_patch.IsPatched(kGetVignetteLayerEnable)) [[unlikely]]
        return s_patch.Invoke<bool>(kGetVignetteLayerEnable, this);
    const PostProcessEffectSettings* e = vignetLayer();
    return e != nullptr && e->enabled();
}

bool BattleCGameInterfaceManager::GetColorGradingayerEnable() {
    if (s_patch.IsPatched(kGetColorGradingayerEnable)) [[unlikely]]
        return s_patch.Invoke<bool>(kGetColorGradingayerEnable, this);
    const PostProcessEffectSettings* e = colorGradingLayer();
    return e != nullptr && e->enabled();
}

void BattleCGameInterfaceManager::SetGGPLevel(QualityLevel level) {
    if (s_patch.IsPatched(kSetGGPLevel)) [[unlikely]]
        return s_patch.Call(kSetGGPLevel, this, level);
    SceneObject* all = GGP_all.get();
    SceneObject* h = high.get();
    SceneObject* m = mid.get();
    if (all == nullptr || h == nullptr || m == nullptr) return;
    const int hidden = ClientCharacterManager::GetIgnoreRenderLayer();
    const int shown = Layers::nameToLayer(defaultLayer);
    switch (level) {
        case QualityLevel::High:
            Extensions::ESetLayer(all, shown, true);
            Extensions::ESetLayer(h, shown, true);
            Extensions::ESetLayer(m, shown, true);
            break;
        case QualityLevel::Mid:
            Extensions::ESetLayer(all, shown, true);
            Extensions::ESetLayer(h, hidden, true);
            Extensions::ESetLayer(m, shown, true);
            break;
        case QualityLevel::Low:
            Extensions::ESetLayer(all, hidden, true);
            break;
        default:
            break;
    }
}

void BattleCGameInterfaceManager::UpdateSoundListenerPosition() {
    if (s_patch.IsPatched(kUpdateSoundListenerPosition)) [[unlikely]]
        return s_patch.Call(kUpdateSoundListenerPosition, this);
    SceneObject* listener = soundListenerObj.get();
    SceneObject* rig = cameraParentObj.get();
    if (listener == nullptr || !cameraController || rig == nullptr) return;
    const Vector3 p = rig->transform()->position();
    const Vector3 f = rig->transform()->forward();
    const float theta = Vector3::angle(f, Vector3::down());
    const float ahead = p.y * std::tan(theta * 0.017453292f);
    listener->transform()->setPosition({p.x + ahead * f.x, 0, p.z + ahead * f.z});
}

void BattleCGameInterfaceManager::OnLateUpdate(float deltaTime) {
    if (s_patch.IsPatched(kOnLateUpdate)) [[unlikely]]
        return s_patch.Call(kOnLateUpdate, this, deltaTime);
    if (!cameraController || !cameraParentObj) return;
    UpdateSoundListenerPosition();
    cameraController->Update(deltaTime);
}

}  // namespace Saroq
