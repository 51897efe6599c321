#pragma once
// The lobby's 3D view behind its screens: a view camera that flies along authored path clips
// between one viewpoint per lobby screen ("node"), a model root showing the selected hero's 2D
// skeletal model, extra animated objects that move with each node change, and the device-tilt
// effect on the nodes that want it. It hands itself to the scripts when it starts (callback 35).
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Vector3.h"

class Camera;
class LegacyAnimation;
class MobileScreenOrientation;
class SceneObject;
class Transform;

enum class LobbyNodeType : int {
    None = 0,
    LobbyNode = 1,
    SkinNode = 2,
    ShopNode = 3,
    SelectHeroNode = 4,
    SelectMode = 5,
    RoomNode = 6,
    ChatNode = 7,
    Max = 8,
};

// The camera pose of a node when no path clip applies, its field of view and its UI anchor.
struct ViewportFactor {
    LobbyNodeType nodeType = LobbyNodeType::None;
    Vector3 cameraDefPos;
    Vector3 cameraDefRotation;  // Euler degrees
    float fov = 60;
    WeakRef<Transform> uiNode;
};

// The model root's pose at a node when no model clip applies.
struct ModelFactor {
    LobbyNodeType nodeType = LobbyNodeType::None;
    Vector3 modelDefPos;
    Vector3 modelDefRotation;  // Euler degrees
};

class LobbyViewport : public Behaviour {
    ENGINE_COMPONENT(LobbyViewport)
    ENGINE_CLONEABLE(LobbyViewport)
public:
    // Called with (node, code): 0 the transition to the node finished, 1 it was cut short or did
    // not run.
    using Completion = std::function<void(int node, int code)>;

    // Scene settings.
    WeakRef<Transform> viewCamera;
    WeakRef<SceneObject> modelRoot;
    WeakRef<Camera> cameraObj;
    std::vector<ViewportFactor> cameraVF;
    std::vector<ModelFactor> modelVF;
    std::vector<WeakRef<LegacyAnimation>> somesAnimationArr;

    void ChangeView(LobbyNodeType nodeType, Completion onComplete = {});
    void ChangeView(int nodeType, Completion onComplete = {}) {
        ChangeView(static_cast<LobbyNodeType>(nodeType), std::move(onComplete));
    }
    // The node's record; null without one.
    const ViewportFactor* GetView(LobbyNodeType nodeType) const;
    LobbyNodeType GetCurrentNodeType() const { return currentNodeType; }
    void SetCurrentNodeType(LobbyNodeType nodeType);
    void AddOpenSet(int id) { mOpenSets.insert(id); }
    void SetMobileScreenOrientationState(LobbyNodeType nodeType);
    // Places a UI root before the UI camera as the current node's anchor sits before the view
    // camera (depthScale scales its distance).
    void LimitUIByNode(Transform* root, Camera* uiCamera, float depthScale);
    void SetLobbyModel(int heroId, int skinId);
    // Offsets (x, y, scale); fewer than three values read as (0, 0, 1).
    static void InitSpinePos(SceneObject* obj, const std::vector<float>& offset);
    uint32_t nSpineID() const { return spineID; }
    void PlayFinish(bool isEventRecv);
    void PlayAnimationFinish(const std::string& nodeName) { PlayFinish(true); }

    bool isPlaying() const { return isPlaying_; }
    SceneObject* tempObj() const { return tempObj_.get(); }
    SceneObject* spineObj() const { return spineObj_.get(); }
    const std::string& curSpinePath() const { return curSpinePath_; }
    const std::set<int>& openSets() const { return mOpenSets; }

    void onStarted() override;
    void onLateFrame() override;
    void onDestroyed() override;
    void remapReferences(const CloneMap& map) override;

    static std::string CameraPathClip(LobbyNodeType from, LobbyNodeType to);
    // The model clips of the lobby scene are named from the target to itself (see ChangeView).
    static std::string ModelPathClip(LobbyNodeType to);
    // The 2D sound of a transition from one node to another ("" for none).
    static std::string TransitionSound(LobbyNodeType from, LobbyNodeType to);

private:
    void putCameraAtEnd(const std::string& clip, bool clipExists, const ViewportFactor& vf);

    WeakRef<SceneObject> tempObj_;
    WeakRef<LegacyAnimation> cameraAnima;
    WeakRef<LegacyAnimation> modelAnima;
    WeakRef<MobileScreenOrientation> cameraMSO;
    bool isPlaying_ = false;
    Completion onComplete_;
    LobbyNodeType currentNodeType = LobbyNodeType::LobbyNode;
    std::map<LobbyNodeType, ViewportFactor> dicCameraVF;
    std::map<LobbyNodeType, ModelFactor> dicModelVF;
    uint32_t spineID = 0;
    std::set<int> mOpenSets;
    WeakRef<SceneObject> spineObj_;
    std::string curSpinePath_;
};
