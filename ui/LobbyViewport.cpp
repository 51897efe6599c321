/*
 * Flies the lobby camera between nodes, keeping the extra animations, model root, sounds and
 * device tilt in step, and loads the hero's skeletal model. onStarted must run first, since it
 * builds the node maps and finds the animations. ChangeView records the new node at once, then
 * starts a camera clip or jumps to its end; onLateFrame notices when a clip is over and has
 * PlayFinish report it. isPlaying_ and onComplete_ carry a flight across frames. In SetLobbyModel,
 * curSpinePath_ decides whether a finished load is still wanted.
 */
#include "ui/LobbyViewport.h"

#include <utility>

#include "core/CSharpCallLuaUtil.h"
#include "core/Extensions.h"
#include "engine/AnimationClip.h"
#include "engine/Camera.h"
#include "engine/ClipState.h"
#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/LegacyAnimation.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "lua/LuaException.h"
#include "platform/SoundManager.h"
#include "resources/Config.h"
#include "ui/LobbySpineService.h"
#include "ui/MobileScreenOrientation.h"
#include "units/ClientCharacterManager.h"

namespace {
int num(LobbyNodeType t) {
    return static_cast<int>(t);
}
}  // namespace

std::string LobbyViewport::CameraPathClip(LobbyNodeType from, LobbyNodeType to) {
    return std::to_string(num(from)) + "_" + std::to_string(num(to)) + "_LobbyCameraPath";
}

std::string LobbyViewport::ModelPathClip(LobbyNodeType to) {
    // Looked up once the current node is already the target, so both numbers are the target's.
    return std::to_string(num(to)) + "_" + std::to_string(num(to)) + "_LobbyModelPath";
}

// The order of the tests matters: exact pairs come before rules that look at the target alone.
// ChatNode to LobbyNode gives ui_turn_2, while RoomNode to LobbyNode falls through to ui_back_1.
// Other targets, such as SkinNode, give no sound.
std::string LobbyViewport::TransitionSound(LobbyNodeType from, LobbyNodeType to) {
    using N = LobbyNodeType;
    if (from == N::LobbyNode && to == N::ChatNode) return "event:/re_ui/ui_turn_1";
    if (from == N::ChatNode && to == N::LobbyNode) return "event:/re_ui/ui_turn_2";
    if (from == N::LobbyNode && to == N::SelectMode) return "event:/re_ui/ui_move_1";
    if (to == N::RoomNode) return "event:/re_ui/ui_move_2";
    if (to == N::LobbyNode) return "event:/re_ui/ui_back_1";
    if (to == N::SelectMode) return "event:/re_ui/ui_back_2";
    return {};
}

void LobbyViewport::onStarted() {
    if (Transform* cam = viewCamera.get()) {
        // A helper under the view camera: once LimitUIByNode gives it an anchor's world pose, its
        // local pose is the anchor as seen from the camera.
        SceneObject* t = SceneObject::create("tempObj");
        t->transform()->setParent(cam, false);
        t->transform()->setLocalPosition(Vector3{});
        t->transform()->setLocalRotation(Quaternion::identity());
        t->transform()->setLocalScale(Vector3{1, 1, 1});
        tempObj_ = t;
    } else {
        EngineLog::error("LobbyViewport \"" + sceneObject()->name() +
                         "\" has no view camera; UI roots cannot follow nodes");
    }
    cameraAnima = sceneObject()->get<LegacyAnimation>();
    if (SceneObject* root = modelRoot.get()) modelAnima = root->get<LegacyAnimation>();
    // GetView and ChangeView read these maps, not the scene lists, so a record changed in a list
    // after this point has no effect.
    dicCameraVF.clear();
    dicModelVF.clear();
    // A node given twice keeps its first record; the repeat is reported.
    for (const ViewportFactor& vf : cameraVF)
        if (!dicCameraVF.emplace(vf.nodeType, vf).second)
            EngineLog::error("LobbyViewport: camera node " + std::to_string(num(vf.nodeType)) +
                             " is given twice; the first record is kept");
    for (const ModelFactor& mf : modelVF)
        if (!dicModelVF.emplace(mf.nodeType, mf).second)
            EngineLog::error("LobbyViewport: model node " + std::to_string(num(mf.nodeType)) +
                             " is given twice; the first record is kept");
    if (Camera* cam = cameraObj.get()) cameraMSO = cam->sceneObject()->get<MobileScreenOrientation>();
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eSetLobbyView, this);
}

void LobbyViewport::onDestroyed() {
    if (spineID != 0) {
        if (LobbySpineService* s = LobbySpineService::Current()) s->DelectSpineObj(spineID, true);
        spineID = 0;
    }
    spineObj_ = nullptr;
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eSetLobbyView,
                                        static_cast<LobbyViewport*>(nullptr));
}

void LobbyViewport::remapReferences(const CloneMap& map) {
    viewCamera = map.remap(viewCamera);
    modelRoot = map.remap(modelRoot);
    cameraObj = map.remap(cameraObj);
    map.remapAll(somesAnimationArr);
    for (ViewportFactor& vf : cameraVF) vf.uiNode = map.remap(vf.uiNode);
}

const ViewportFactor* LobbyViewport::GetView(LobbyNodeType nodeType) const {
    auto it = dicCameraVF.find(nodeType);
    return it == dicCameraVF.end() ? nullptr : &it->second;
}

// Changes the node without moving the camera. The next ChangeView names its path from this node,
// and a change to this same node counts as not run.
void LobbyViewport::SetCurrentNodeType(LobbyNodeType nodeType) {
    currentNodeType = nodeType;
    SetMobileScreenOrientationState(nodeType);
}

// Tilt is on just for nodes whose number is in mOpenSets; an id added through AddOpenSet takes
// effect at the next call.
void LobbyViewport::SetMobileScreenOrientationState(LobbyNodeType nodeType) {
    if (MobileScreenOrientation* m = cameraMSO.get()) m->setEnabled(mOpenSets.count(num(nodeType)) > 0);
}

// Sampling the clip at its full length gives the pose a finished flight would leave, without
// playing it. The record's world pose serves when there is no usable clip.
void LobbyViewport::putCameraAtEnd(const std::string& clip, bool clipExists, const ViewportFactor& vf) {
    Transform* cam = viewCamera.get();
    if (!cam) return;
    LegacyAnimation* anim = cameraAnima.get();
    ClipState* st = clipExists && anim ? anim->state(clip) : nullptr;
    if (st && st->clip()) {
        st->clip()->sampleOnto(cam->sceneObject(), st->clip()->length());
    } else {
        cam->setPosition(vf.cameraDefPos);
        cam->setEulerAngles(vf.cameraDefRotation);
    }
}

void LobbyViewport::ChangeView(LobbyNodeType nodeType, Completion onComplete) {
    // LobbyNode is left out: a flight to it keeps the present tilt state until PlayFinish sets it
    // on arrival.
    if (nodeType != LobbyNodeType::LobbyNode) SetMobileScreenOrientationState(nodeType);
    const ViewportFactor* vf = GetView(nodeType);
    if (!vf || nodeType == currentNodeType) {
        if (onComplete) {
            onComplete(num(nodeType), 1);
            SetMobileScreenOrientationState(nodeType);
        }
        return;
    }
    const ViewportFactor target = *vf;
    // currentNodeType is already the node the interrupted flight was heading for, so its callback
    // gets that node with code 1. Clearing onComplete_ first keeps a nested ChangeView from
    // calling it twice.
    if (onComplete_) {
        Completion old = std::move(onComplete_);
        onComplete_ = nullptr;
        old(num(currentNodeType), 1);
    }
    if (Camera* cam = cameraObj.get()) cam->setFieldOfView(target.fov);
    // Named after the old callback has run, since that may itself have changed the current node.
    const std::string clip = CameraPathClip(currentNodeType, nodeType);
    const std::string idle = std::to_string(num(nodeType)) + "_LobbyModelPath_Idle";
    const LobbyNodeType from = currentNodeType;
    // Leaving these nodes is silent, even where TransitionSound names an event, as for ShopNode to
    // LobbyNode.
    const bool quietFrom = from == LobbyNodeType::SkinNode || from == LobbyNodeType::ShopNode ||
                           from == LobbyNodeType::SelectHeroNode;
    for (const WeakRef<LegacyAnimation>& ref : somesAnimationArr) {
        LegacyAnimation* a = ref.get();
        if (!a) continue;
        bool played = false;
        if (ClipState* st = a->state(clip)) {
            st->setTime(0);
            st->setSpeed(1);
            played = a->play(clip);
        }
        if (a->state(idle)) {
            if (played)
                a->playQueued(idle);
            else
                a->play(idle);
        }
        if (!quietFrom) {
            const std::string sound = TransitionSound(from, nodeType);
            if (!sound.empty()) {
                Saroq::SoundManager* sm = Saroq::SoundManager::Instance();
                sm->Play2DEventWithVolume(sound, false, sm->GetClickVolume() / 100.0f);
            }
        }
    }
    // Set at the start of the flight, not its end: PlayFinish reports this node, and LimitUIByNode
    // already follows its anchor.
    currentNodeType = nodeType;

    LegacyAnimation* anim = cameraAnima.get();
    ClipState* path = anim ? anim->state(clip) : nullptr;
    // A change made during a flight does not fly. With 1 to 5 still playing, a call for 7 looks up
    // "5_7_LobbyCameraPath", puts the camera at that clip's end and reports (7, 0) at once.
    if (isPlaying_ || !path) {
        isPlaying_ = false;
        putCameraAtEnd(clip, path != nullptr, target);
        if (onComplete) onComplete(num(nodeType), 0);
        if (anim) {
            anim->stop();
            anim->setEnabled(false);
        }
        SetMobileScreenOrientationState(nodeType);
    } else {
        anim->setEnabled(true);
        path->setTime(0);
        path->setSpeed(1);
        anim->play(clip);
        isPlaying_ = true;
        onComplete_ = std::move(onComplete);
    }

    auto mf = dicModelVF.find(nodeType);
    if (mf == dicModelVF.end()) return;
    LegacyAnimation* manim = modelAnima.get();
    const std::string mclip = ModelPathClip(nodeType);
    if (ClipState* st = manim ? manim->state(mclip) : nullptr) {
        manim->setEnabled(true);
        st->setTime(0);
        st->setSpeed(1);
        manim->play(mclip);
    } else {
        // With a record but no clip, the root takes the record's pose and its animation is
        // switched off.
        if (SceneObject* root = modelRoot.get()) {
            root->transform()->setPosition(mf->second.modelDefPos);
            root->transform()->setEulerAngles(mf->second.modelDefRotation);
        }
        if (manim) manim->setEnabled(false);
    }
}

// The flag is ignored, so an animation event and the check in onLateFrame end a flight alike.
// isPlaying_ is cleared after the callback, so a ChangeView made inside it still finds a flight
// running and jumps to the end of its path.
void LobbyViewport::PlayFinish(bool) {
    if (onComplete_) {
        Completion done = std::move(onComplete_);
        onComplete_ = nullptr;
        done(num(currentNodeType), 0);
    }
    isPlaying_ = false;
    SetMobileScreenOrientationState(currentNodeType);
}

void LobbyViewport::onLateFrame() {
    LegacyAnimation* anim = cameraAnima.get();
    // A camera animation that no longer exists also ends the flight, so its callback still runs.
    if (!isPlaying_ || (anim && anim->isPlaying())) return;
    PlayFinish(false);
    if (anim) anim->setEnabled(false);
}

void LobbyViewport::LimitUIByNode(Transform* root, Camera* uiCamera, float depthScale) {
    const ViewportFactor* vf = GetView(currentNodeType);
    SceneObject* temp = tempObj_.get();
    Transform* anchor = vf ? vf->uiNode.get() : nullptr;
    if (!vf || !root || !uiCamera || !temp || !anchor) return;
    // With local at (2, 0, 10) and depthScale 0.5, the root lands at (1, 0, 5) in the UI camera's
    // space; scaling all three parts alike keeps its direction.
    temp->transform()->setPositionAndRotation(anchor->position(), anchor->rotation());
    const Vector3 local = temp->transform()->localPosition();
    root->setPosition(uiCamera->transform()->transformPoint(local * depthScale));
    root->setLocalEulerAngles(temp->transform()->localEulerAngles());
}

// Offsets {1.5, -2, 0.8} give local position (1.5, -2, 0) and a uniform scale of 0.8: the third
// value is no depth.
void LobbyViewport::InitSpinePos(SceneObject* obj, const std::vector<float>& offset) {
    if (!obj) return;
    static const std::vector<float> kDefault{0, 0, 1};
    const std::vector<float>& o = offset.size() < 3 ? kDefault : offset;
    Transform* t = obj->transform();
    t->setLocalRotation(Quaternion::identity());
    t->setLocalPosition(Vector3{o[0], o[1], 0});
    t->setLocalScale(Vector3{o[2], o[2], o[2]});
}

void LobbyViewport::SetLobbyModel(int heroId, int skinId) {
    std::string name;
    std::vector<float> offsets;
    try {
        CSharpCallLuaUtil::FunLuaFuncation(eGameLUAInteractionType::eDC_GetHeroData_LobbySpineInfo,
                                           std::tie(name, offsets), heroId, skinId);
    } catch (const LuaException& e) {
        EngineLog::error(std::string("LobbyViewport.SetLobbyModel: ") + e.message() +
                         "; the lobby model is kept");
        return;
    }
    if (name.empty()) return;
    const std::string path = Saroq::Config::AssetsFolder + "spines/" + name + ".prefab";
    if (path == curSpinePath_) return;
    // Tested before curSpinePath_ is set, so a request that stops here can be made again later.
    LobbySpineService* service = LobbySpineService::Current();
    if (!service) {
        EngineLog::error("LobbyViewport.SetLobbyModel: no skeletal-animation manager is set; " + path +
                         " is not loaded");
        return;
    }
    // Set before the load is requested, because the callback compares its own path with it.
    curSpinePath_ = path;
    if (spineID != 0) {
        service->DelectSpineObj(spineID, true);
        spineID = 0;
    }
    spineObj_ = nullptr;
    // The load may end after the viewport is gone; the weak reference then reads as null.
    WeakRef<LobbyViewport> me(this);
    spineID = service->CreateSkineSpineObj(
        path,
        [me, offsets](const std::string& loadedPath, SceneObject* obj, uint32_t) {
            LobbyViewport* self = me.get();
            LobbySpineService* s = LobbySpineService::Current();
            if (!obj) return;
            // A load replaced by a newer request (or outliving the viewport) is discarded.
            if (!self || loadedPath != self->curSpinePath_) {
                // The object's own id is looked up, as spineID may belong to the newer request by
                // now.
                if (s)
                    if (uint32_t id = s->GetSpineID(obj)) s->DelectSpineObj(id, true);
                return;
            }
            if (SceneObject* root = self->modelRoot.get())
                obj->transform()->setParent(root->transform(), false);
            self->spineObj_ = obj;
            Extensions::ESetLayer(obj, ClientCharacterManager::GetRenderLayer(), true);
            InitSpinePos(obj, offsets);
        },
        "lobbyidle");
}
