/*
 * Owns the battle camera rig and what hangs on it: the input components, the camera controller,
 * the main camera, the sound listener and the post-processing handles. Start builds the rig and
 * controller, and InitCamera then adopts the scene's camera by making it a child of the rig. From
 * then on OnLateUpdate places the listener and runs the controller each frame. The effect switches
 * work through the layer and volume that GetPostProcessComponent finds, and do nothing before
 * that. End and DestroyCamera are separate steps: the first stops the run, the second removes the
 * rig.
 */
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
#include "kits/audio/AudioListener3D.h"
#include "lua/LuaObject.h"
#include "platform/SoundManager.h"
#include "units/ClientCharacterManager.h"

namespace Saroq {

// Defined here, where CameraController is a complete type, as deleting it through a
// std::unique_ptr requires.
BattleCGameInterfaceManager::BattleCGameInterfaceManager() = default;
BattleCGameInterfaceManager::~BattleCGameInterfaceManager() = default;

void BattleCGameInterfaceManager::addObsever() {
    PATCH_SLOT(kaddObsever);
    SignleBase::addObsever();
    Bind();
}

void BattleCGameInterfaceManager::Init() {
    PATCH_SLOT(kInit);
}

SceneObject* BattleCGameInterfaceManager::CreateRig() {
    SceneObject* rig = SceneObject::create("cameraParentObj");
    // InitCamera keeps this height of 14.5 and takes only x and z from the scene's camera.
    rig->transform()->setLocalPosition({0, 14.5f, 0});
    rig->setKeepAcrossLoads(true);
    cameraParentObj = rig;
    return rig;
}

void BattleCGameInterfaceManager::Start() {
    PATCH_SLOT(kStart);
    SceneObject* rig = cameraParentObj.get();
    if (rig == nullptr) rig = CreateRig();
    // Has to come before the controller is dropped, because it also clears the old controller's
    // look target.
    DelCamera();
    MouseInput* mouse = rig->add<MouseInput>();
    // The previous controller is dropped; the new one becomes CameraController::Instance.
    cameraController.reset();
    // The reset above makes the old controller's destructor run before this constructor; a plain
    // assignment would build the new one first and destroy the old one last.
    cameraController = std::make_unique<CameraController>(rig, mouse);
    // Applies a focus that was requested before the controller existed; 0 means none was.
    if (cacheID != 0) cameraController->SetFocus(cacheID, cacheisSide);
    rig->add<KeyboardInput>();
    _isruning = true;
    GetOrCreateSoundListener();
}

// Returns the listener already made if it still exists, and null when there is no rig to attach a
// new one to.
SceneObject* BattleCGameInterfaceManager::GetOrCreateSoundListener() {
    PATCH_SLOT_R(SceneObject*, kGetOrCreateSoundListener);
    if (SceneObject* existing = soundListenerObj.get()) return existing;
    SceneObject* rig = cameraParentObj.get();
    if (rig == nullptr) return nullptr;
    SceneObject* listener = SceneObject::create("soundListener");
    listener->add<AudioListener3D>();
    listener->transform()->setParent(rig->transform());
    listener->transform()->setLocalPosition({0, 0, 0});
    listener->transform()->setLocalRotation(Quaternion::identity());
    listener->transform()->setLocalScale({1, 1, 1});
    soundListenerObj = listener;
    return listener;
}

void BattleCGameInterfaceManager::InitCamera() {
    PATCH_SLOT(kInitCamera);
    SceneObject* camObj = SceneObject::find("Main Camera");
    if (camObj == nullptr) return;
    Camera* cam = camObj->get<Camera>();
    // The camera already adopted is left alone, so repeated calls do not destroy and rebuild it.
    if (cam == nullptr || cam == _maincamera.get()) return;
    DelCamera();
    SceneObject* rig = cameraParentObj.get();
    // A missing rig is made again only once Start has created a controller; before that the call
    // ends without adopting the camera.
    if (rig == nullptr && cameraController) rig = CreateRig();
    if (rig == nullptr) return;
    Transform* ct = camObj->transform();
    // Read before the camera is attached, since its own position is zeroed below. A camera at (10,
    // 20, -5) gives a height target of 20 and, with the rig still at its first height, a rig at
    // (10, 14.5, -5).
    CameraController::__heighttarget = ct->position().y;
    CameraController::_defHeighttarget = ct->position().y;
    Transform* rt = rig->transform();
    rt->setPosition({ct->position().x, rt->position().y, ct->position().z});
    rt->setRotation(ct->rotation());
    rt->setLocalScale(ct->localScale());
    // The rig has taken over the camera's x, z, rotation and scale, so the camera itself gets a
    // neutral local pose; from here on moving the rig moves the view.
    ct->setParent(rt, false);
    ct->setLocalPosition({0, 0, 0});
    ct->setLocalRotation(Quaternion::identity());
    ct->setLocalScale({1, 1, 1});
    // Must be set before the next call, which looks for the post-processing layer on this camera.
    _maincamera = cam;
    GetPostProcessComponent();
}

void BattleCGameInterfaceManager::DelCamera() {
    PATCH_SLOT(kDelCamera);
    if (cameraController) cameraController->ClearTargetLookPos();
    if (Camera* cam = _maincamera.get()) {
        // The handle is cleared before the object goes, so nothing reached during the destruction
        // finds the old camera through it.
        _maincamera = nullptr;
        Object::destroy(cam->sceneObject());
    }
}

void BattleCGameInterfaceManager::DestroyCamera() {
    PATCH_SLOT(kDestroyCamera);
    if (SceneObject* rig = cameraParentObj.get()) {
        Object::destroy(rig);
        cameraParentObj = nullptr;
    }
    // Forgets the focus, so a later Start does not aim at a unit from the previous battle. The
    // controller itself is kept.
    cacheID = 0;
    cacheisSide = false;
}

// Leaves the rig, camera and controller in place; removing them is up to DelCamera and
// DestroyCamera.
void BattleCGameInterfaceManager::End() {
    PATCH_SLOT(kEnd);
    Saroq::SoundManager::Instance()->UnloadHeroBank();
    _isruning = false;
}

void BattleCGameInterfaceManager::SetFocus(uint32_t id, bool isSide) {
    PATCH_SLOT(kSetFocus, id, isSide);
    // Stored even when a controller exists, so that the next Start can hand the same focus to its
    // new controller.
    cacheID = id;
    cacheisSide = isSide;
    if (cameraController) cameraController->SetFocus(id, isSide);
}

void BattleCGameInterfaceManager::GetPostProcessComponent() {
    PATCH_SLOT(kGetPostProcessComponent);
    SceneObject* all = SceneObject::find("OtherRoot/GGP_all");
    // Stored even when null, which turns SetGGPLevel into a no-op in a scene without this root.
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

// Looks the effect up on each call instead of keeping a pointer. Null until a volume has been
// found; the setters then do nothing and the getters report false.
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

// A request made before the layer is found is dropped, not remembered, so callers must repeat it
// after InitCamera.
void BattleCGameInterfaceManager::SetPostProcessEnable(bool enable) {
    PATCH_SLOT(kSetPostProcessEnable, enable);
    if (PostProcessLayer* l = ppl.get()) l->setEnabled(enable);
}

void BattleCGameInterfaceManager::SetBloomLayerEnable(bool enable) {
    PATCH_SLOT(kSetBloomLayerEnable, enable);
    if (PostProcessEffectSettings* e = bloomLayer()) e->setEnabled(enable);
}

void BattleCGameInterfaceManager::SetChromaticLayerEnable(bool enable) {
    PATCH_SLOT(kSetChromaticLayerEnable, enable);
    if (PostProcessEffectSettings* e = chromatLayer()) e->setEnabled(enable);
}

void BattleCGameInterfaceManager::SetVignetteLayerEnable(bool enable) {
    PATCH_SLOT(kSetVignetteLayerEnable, enable);
    if (PostProcessEffectSettings* e = vignetLayer()) e->setEnabled(enable);
}

void BattleCGameInterfaceManager::SetColorGradingayerEnable(bool enable) {
    PATCH_SLOT(kSetColorGradingayerEnable, enable);
    if (PostProcessEffectSettings* e = colorGradingLayer()) e->setEnabled(enable);
}

bool BattleCGameInterfaceManager::GetPostProcessEnable() {
    PATCH_SLOT_R(bool, kGetPostProcessEnable);
    PostProcessLayer* l = ppl.get();
    return l != nullptr && l->enabled();
}

bool BattleCGameInterfaceManager::GetBloomLayerEnable() {
    PATCH_SLOT_R(bool, kGetBloomLayerEnable);
    const PostProcessEffectSettings* e = bloomLayer();
    return e != nullptr && e->enabled();
}

bool BattleCGameInterfaceManager::GetChromaticLayerEnable() {
    PATCH_SLOT_R(bool, kGetChromaticLayerEnable);
    const PostProcessEffectSettings* e = chromatLayer();
    return e != nullptr && e->enabled();
}

bool BattleCGameInterfaceManager::GetVignetteLayerEnable() {
    PATCH_SLOT_R(bool, kGetVignetteLayerEnable);
    const PostProcessEffectSettings* e = vignetLayer();
    return e != nullptr && e->enabled();
}

bool BattleCGameInterfaceManager::GetColorGradingayerEnable() {
    PATCH_SLOT_R(bool, kGetColorGradingayerEnable);
    const PostProcessEffectSettings* e = colorGradingLayer();
    return e != nullptr && e->enabled();
}

void BattleCGameInterfaceManager::SetGGPLevel(QualityLevel level) {
    PATCH_SLOT(kSetGGPLevel, level);
    SceneObject* all = GGP_all.get();
    SceneObject* h = high.get();
    SceneObject* m = mid.get();
    // All three objects are required, even for Low, which changes only the root.
    if (all == nullptr || h == nullptr || m == nullptr) return;
    // Quality is switched by moving objects between layers, not by disabling them: Mid hides the
    // high part alone, and Low moves the root to the layer that is not rendered.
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
    PATCH_SLOT(kUpdateSoundListenerPosition);
    SceneObject* listener = soundListenerObj.get();
    SceneObject* rig = cameraParentObj.get();
    if (listener == nullptr || !cameraController || rig == nullptr) return;
    const Vector3 p = rig->transform()->position();
    const Vector3 f = rig->transform()->forward();
    const float theta = Vector3::angle(f, Vector3::down());
    // The angle is in degrees and tan needs radians, hence the factor. A rig looking straight down
    // has an angle of 0, so the listener sits directly below it at height 0.
    const float ahead = p.y * std::tan(theta * 0.017453292f);
    listener->transform()->setPosition({p.x + ahead * f.x, 0, p.z + ahead * f.z});
    // The audio system hears from the new place in this frame, whichever late step runs first.
    if (AudioListener3D* ears = listener->get<AudioListener3D>()) ears->Apply();
}

void BattleCGameInterfaceManager::OnLateUpdate(float deltaTime) {
    PATCH_SLOT(kOnLateUpdate, deltaTime);
    if (!cameraController || !cameraParentObj) return;
    // Runs before the controller, so a rig movement made by the controller in this call reaches
    // the listener in the next frame.
    UpdateSoundListenerPosition();
    cameraController->Update(deltaTime);
}

}  // namespace Saroq
