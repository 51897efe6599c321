#pragma once
// Owns the battle camera rig: the persistent rig object that carries the main camera, the battle
// camera controller with its input components, and an object kept on the ground in front of the
// rig for the audio listener. Shows or hides the scene's detail groups by the quality level.
#include <cstdint>
#include <memory>
#include <string>

#include "core/SignleBase.h"
#include "engine/Object.h"
#include "lua/LuaPatch.h"

class Bloom;
class Camera;
class ChromaticAberration;
class ColorGrading;
class PostProcessLayer;
class PostProcessVolume;
class SceneObject;
class Vignette;
enum class QualityLevel : int;

namespace Saroq {

class CameraController;

class BattleCGameInterfaceManager : public SignleBase<BattleCGameInterfaceManager> {
public:
    ~BattleCGameInterfaceManager() override;

    void addObsever() override;
    void Init() override;
    // A battle view starts: the rig when needed, a new controller and its input components.
    void Start();
    // Adopts the scene's "Main Camera" into the rig.
    void InitCamera();
    void DelCamera();
    void DestroyCamera();
    void End();
    void SetFocus(uint32_t id, bool isSide);
    void GetPostProcessComponent();
    void SetGGPLevel(QualityLevel level);
    // Switches of the main camera's post-processing layer and of the scene volume's effects;
    // a missing layer or effect changes nothing and reads as off.
    void SetPostProcessEnable(bool enable);
    void SetBloomLayerEnable(bool enable);
    void SetChromaticLayerEnable(bool enable);
    void SetVignetteLayerEnable(bool enable);
    void SetColorGradingayerEnable(bool enable);
    bool GetPostProcessEnable();
    bool GetBloomLayerEnable();
    bool GetChromaticLayerEnable();
    bool GetVignetteLayerEnable();
    bool GetColorGradingayerEnable();
    SceneObject* GetOrCreateSoundListener();
    void UpdateSoundListenerPosition();
    void OnLateUpdate(float deltaTime) override;

    // Ground height set by the scripts.
    static inline float _terrainheight = 0;
    // The scene camera adopted into the rig, or none.
    static inline WeakRef<Camera> _maincamera;
    // Root of the battle camera rig: set when the battle camera is created, cleared when it is
    // destroyed. Null while no battle camera exists.
    static inline WeakRef<SceneObject> cameraParentObj;
    // The battle view is running: the camera controller's static look-at works only while set.
    static inline bool _isruning = false;

    // The controller made by the last Start, or none.
    std::unique_ptr<CameraController> cameraController;
    WeakRef<SceneObject> soundListenerObj;
    WeakRef<SceneObject> GGP_all, high, mid;
    std::string defaultLayer = "Default";
    WeakRef<PostProcessVolume> volume;
    WeakRef<PostProcessLayer> ppl;
    // The volume profile's effect settings, or none. Read through the volume each time, so a
    // destroyed volume never leaves a dangling setting behind.
    Bloom* bloomLayer() const;
    ChromaticAberration* chromatLayer() const;
    ColorGrading* colorGradingLayer() const;
    Vignette* vignetLayer() const;
    uint32_t cacheID = 0;
    bool cacheisSide = false;

private:
    friend class SignleBase<BattleCGameInterfaceManager>;
    BattleCGameInterfaceManager();
    static SceneObject* CreateRig();

    enum Op {
        kaddObsever,
        kInit,
        kStart,
        kInitCamera,
        kDelCamera,
        kDestroyCamera,
        kEnd,
        kSetFocus,
        kGetPostProcessComponent,
        kSetGGPLevel,
        kSetPostProcessEnable,
        kSetBloomLayerEnable,
        kSetChromaticLayerEnable,
        kSetVignetteLayerEnable,
        kSetColorGradingayerEnable,
        kGetPostProcessEnable,
        kGetBloomLayerEnable,
        kGetChromaticLayerEnable,
        kGetVignetteLayerEnable,
        kGetColorGradingayerEnable,
        kGetOrCreateSoundListener,
        kUpdateSoundListenerPosition,
        kOnLateUpdate,
    };
    static inline LuaPatchTableOf s_patch{"BattleCGameInterfaceManager",
                                          "addObsever",
                                          "Init",
                                          "Start",
                                          "InitCamera",
                                          "DelCamera",
                                          "DestroyCamera",
                                          "End",
                                          "SetFocus",
                                          "GetPostProcessComponent",
                                          "SetGGPLevel",
                                          "SetPostProcessEnable",
                                          "SetBloomLayerEnable",
                                          "SetChromaticLayerEnable",
                                          "SetVignetteLayerEnable",
                                          "SetColorGradingayerEnable",
                                          "GetPostProcessEnable",
                                          "GetBloomLayerEnable",
                                          "GetChromaticLayerEnable",
                                          "GetVignetteLayerEnable",
                                          "GetColorGradingayerEnable",
                                          "GetOrCreateSoundListener",
                                          "UpdateSoundListenerPosition",
                                          "OnLateUpdate"};
};

}  // namespace Saroq
