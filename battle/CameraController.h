#pragma once
// Rules of the battle camera: places the rig (the parent of the main camera, whose forward axis is
// the view ray) so that the view ray passes through a look point on the focused unit while the rig
// stays at a target height; eases that height and a ground offset of the look point; turns the
// rig's yaw to the focused unit's side; at game over flies the rig to a position and then steps it
// along a camera road. A plain object: the battle interface manager makes one per battle view and
// calls Update in its late step.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/CameraRoadBezierData.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "units/UnitRef.h"

class Component;
class SceneObject;
class Transform;
class ClientCharacter;

namespace Saroq {

class CameraController {
public:
    // A pose as Euler angles in degrees and a position (free look).
    struct CameraState {
        float yaw = 0, pitch = 0, roll = 0;
        float x = 0, y = 0, z = 0;
        void SetFromTransform(const Transform* t);
        void Translate(const Vector3& v);
        void LerpTowards(const CameraState& target, float positionLerpPct, float rotationLerpPct);
        void UpdateTransform(Transform* t) const;
    };

    // `gameObject` is the rig, `mo` the component that hosts the shake routine.
    CameraController(SceneObject* gameObject, Component* mo);
    ~CameraController();
    CameraController(const CameraController&) = delete;
    CameraController& operator=(const CameraController&) = delete;

    // The newest controller; a destroyed one is never left here.
    static inline CameraController* Instance = nullptr;
    static inline float _speed = 10;
    static inline float _cameraheight = 0;
    static inline float _defHeighttarget = 0;
    static inline float __heighttarget = 0;
    static inline bool _locky = false;

    // ---- properties ----
    SceneObject* get_gameObject() const { return _gameObject.get(); }
    void set_gameObject(SceneObject* o);
    Transform* transform() const;
    std::string get_name() const;
    void set_name(const std::string& name);
    uint32_t get_focusPlayerId() const { return _focusPlayerId; }
    void set_focusPlayerId(uint32_t id);
    uint32_t get_focusSide() const { return _focusSide; }
    void set_focusSide(uint32_t side);
    static bool get_isFocusFollow();
    static void set_isFocusFollow(bool on);
    static float get_heighttarget() { return __heighttarget; }
    static void set_heighttarget(float h) { __heighttarget = h; }
    // The focused unit, or null.
    ClientCharacter* Player() const { return _player.get(); }

    // ---- placement and focus ----
    Vector3 GetLookAtPos(float x, float z, float y, int side) const;
    static void LookAt(float x, float z, float y, int side);
    void LookAtPos(float x, float y, float z, int side);
    void FollowLookAt();
    void SetFocus(uint32_t id, bool isSide);
    void SetStartSideInfo();
    void SetIsFollow(bool flag);
    bool GetIsFollow() const;

    // ---- height, offset and rig pose ----
    void ChangeCameraType(int type, float yy, float rotatexx);
    void SetHeight(float scale, float time);
    void SetOffset(const Vector2& offset, float time);
    static void SetCameraHeight(float height) { __heighttarget = height; }
    void BackupCameraHeight();
    static void RestoreCameraHeight() { __heighttarget = _cameraheight; }
    static void LockY(bool flag) { _locky = flag; }
    void C_SetNodePos(float x, float y, float z);
    Vector3 C_GetNodePos() const;
    void C_SetNodeEulerAngles(float x, float y, float z);
    Vector3 C_GetNodeEulerAngles() const;
    void SetFov(float fov);
    void SetFov(float fov, float fAspect, float fNear, float fFar);

    // ---- game over and road ----
    void SetTargetLookPos(const Vector3& pos, float time, int failside);
    void SetRoadList();
    void ClearTargetLookPos() { IsMoveTarget = false; }
    void LoadRoadConfig(bool loadAsset);
    // Completion of the road configuration load.
    void OnRoadConfigLoaded(Object* asset);

    // ---- shake ----
    Routine Shake(float duration, float magnitude);
    void AttackedShake(bool isActive);

    // ---- free look ----
    static Vector3 GetInputTranslationDirection();
    void RefreshUpdate() {}

    void Update(float deltaTime);

    // ---- state (public: the scripts read and write several of these directly) ----
    WeakRef<SceneObject> _gameObject;
    WeakRef<Component> mo;
    WeakRef<Transform> cameraTrs;
    uint32_t _focusPlayerId = 0;
    uint32_t _focusSide = 0;
    bool isDelaySetSide = true;
    UnitRef _player;
    bool _isFocusFollow = true;
    bool bChangePlayer = false;
    float fChangeStep = 0;
    float fChangeTime = 0.35f;
    float hightValue = 0.5f;
    float moveTimeStep = 0;
    float moveTragetTime = 0;
    bool IsMoveTarget = false;
    Vector3 targetPos;
    std::shared_ptr<const BezierData> roadData;
    int32_t roadIdx = 0;
    // Refers into roadData (kept alive with it), never a copy.
    std::shared_ptr<const std::vector<Vector3>> roadList;
    bool moveTargetEnd = false;
    Vector3 lookAtPos;
    int32_t failSide = 0;
    int32_t shakeCount = 0;
    float shakeTime = 0.15f;
    float shakeMagnitude = 0.4f;
    std::string strspecialConfigPath = "GameResources/data/roadconfig/bezierconfig.asset";
    Vector2 curOffset;
    float offsetMoveTime = 0, curOffSetMoveTime = 0;
    Vector2 formOffset, toOffset;
    float heightMoveTime = 0, curHeightMoveTime = 0;
    float formHeight = 0, toHeight = 0;

private:
    void UpdateFollow(float deltaTime);
    void UpdateGameOver(float deltaTime);
    static Routine ShakeRoutine(WeakRef<SceneObject> rig, float duration, float magnitude);

    RoutineHandle shakeRoutine_;
    // Lets a load completing after this controller is gone see that it is gone.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace Saroq
