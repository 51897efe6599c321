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

class Camera;
class SceneObject;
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
                                          "GetOrCreateSoundListener",
                                          "UpdateSoundListenerPosition",
                                          "OnLateUpdate"};
};

}  // namespace Saroq
