#include "model_runtime/CGPUAnimationCtrl.h"

#include <cmath>

#include "core/GlobalUpdateManager.h"
#include "engine/MathUtil.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/DriverQueueStep.h"

using Saroq::GlobalUpdateManager;

CGPUAnimationCtrl::CGPUAnimationCtrl() : m_TaskManager(std::make_unique<SPlayTaskManager>()) {}

CGPUAnimationCtrl::CGPUAnimationCtrl(const CGPUAnimationCtrl& other)
    : Behaviour(other),
      m_TaskManager(std::make_unique<SPlayTaskManager>()),
      KDefaultStateName(other.KDefaultStateName),
      DefaultAnimSpeed(other.DefaultAnimSpeed) {}

CGPUAnimationCtrl::~CGPUAnimationCtrl() = default;

void CGPUAnimationCtrl::remapReferences(const CloneMap& map) {
    playerMono = map.remap(playerMono);
    m_model = map.remap(m_model);
}

CVornManager* CGPUAnimationCtrl::Model() {
    if (CVornManager* m = m_model.get()) return m;
    SceneObject* o = sceneObject();
    CVornManager* m = o ? o->get<CVornManager>() : nullptr;
    m_model = m;
    return m;
}

void CGPUAnimationCtrl::EnsureCreated() {
    if (m_created || !sceneObject()) return;
    m_created = true;
    playerMono = sceneObject()->get<GpuSkinningPlayer>();
    if (!m_TaskManager) m_TaskManager = std::make_unique<SPlayTaskManager>();
    GpuSkinningPlayer* player = playerMono.get();
    if (player) player->init();
    CVornManager* model = Model();
    if (!player || !model) return;
    std::vector<CVornManager::AniSquene> actions;
    std::string def;
    for (const GpuSkinningClip& clip : player->clips()) {
        CVornManager::AniSquene a;
        a._AniName = clip.name;
        a.startFrame = 0;
        a.EndFrame = MathUtil::ceilToInt(clip.length * clip.frameRate);
        actions.push_back(std::move(a));
        if (def.empty() || clip.name == "idle") def = clip.name;
    }
    model->SetAniSquenes(std::move(actions));
    if (!def.empty()) KDefaultStateName = def;
}

void CGPUAnimationCtrl::SetDefaultAnim(const std::string& animname, float s) {
    EnsureCreated();
    if (!playerMono.get()) return;
    KDefaultStateName = animname;
    DefaultAnimSpeed = s;
}

std::string CGPUAnimationCtrl::GetDefaultAnim() {
    EnsureCreated();
    return KDefaultStateName;
}

float CGPUAnimationCtrl::getCurrentAnimTime() {
    GpuSkinningPlayer* p = playerMono.get();
    return p ? p->normalizedTime() : 0.0f;
}

float CGPUAnimationCtrl::getAnimClipLength() {
    GpuSkinningPlayer* p = playerMono.get();
    return p ? p->animationLength(currentAnim) : -1.0f;
}

bool CGPUAnimationCtrl::PlayAnim(const std::string& AniName, bool NeedCrossfade, float Crossfadetime, int32_t,
                                 float s, float begintime) {
    EnsureCreated();
    GpuSkinningPlayer* p = playerMono.get();
    if (!p) return false;
    if (!std::isfinite(s)) s = 1.0f;
    bool played;
    if (NeedCrossfade) {
        float fade = Crossfadetime;
        if (currentAnim.empty()) {
            // The first fade ends with the player's current cycle.
            const float t = p->normalizedTime();
            fade = std::min(fade, 1.0f - t + std::floor(t));
        }
        played = p->crossFade(AniName, fade, wrapMode, s, begintime);
    } else {
        played = p->play(AniName, wrapMode, s, begintime);
    }
    // A clip the player lacks is not taken as the current action: the end test keeps following
    // the clip that really plays, so the queue never waits on a clip that never runs.
    if (played) currentAnim = AniName;
    return played;
}

bool CGPUAnimationCtrl::RunCallback(SPlayTask* task, SPlayTask::AnimCallBack SPlayTask::*which) {
    if (!(task->*which)) return true;
    // Moved out first: the callback may clear the queue, which frees the request.
    SPlayTask::AnimCallBack cb = std::move(task->*which);
    task->*which = nullptr;
    const std::string action = task->strActionName;
    const uint64_t version = m_queueVersion;
    WeakRef<CGPUAnimationCtrl> self(this);
    cb(action);
    return self && m_queueVersion == version;
}

bool CGPUAnimationCtrl::StartTask(SPlayTask* task) {
    wrapMode = task->bLoopPlay ? WrapMode::Loop : WrapMode::ClampForever;
    if (!RunCallback(task, &SPlayTask::_CallBegin)) return false;
    const float blend = task->BlendSeconds();
    PlayAnim(task->strActionName, blend != 0.0f, blend, 0, task->PlaySpeed(), task->dwStartTime);
    return true;
}

void CGPUAnimationCtrl::pushAnim(std::unique_ptr<SPlayTask> task) {
    EnsureCreated();
    GpuSkinningPlayer* p = playerMono.get();
    if (!task || !m_TaskManager || !p || !p->hasAction(task->strActionName)) return;
    if (m_TaskManager->GetBodyAnimCount() > 2) return;
    SPlayTask* raw = task.get();
    m_TaskManager->PushBodyAnim(std::move(task));
    ++m_queueVersion;
    if (m_TaskManager->GetBodyAnimCount() == 1) StartTask(raw);
}

void CGPUAnimationCtrl::ClearTask(int32_t) {
    if (!m_TaskManager) return;
    m_TaskManager->clearBodyAnimTasks();
    ++m_queueVersion;
}

void CGPUAnimationCtrl::PlayDefaultLoop() {
    wrapMode = WrapMode::Loop;
    PlayAnim(KDefaultStateName, false, 0.15f, 0, DefaultAnimSpeed, 0);
}

void CGPUAnimationCtrl::KillCurAnim() {
    PlayDefaultLoop();
}

void CGPUAnimationCtrl::SetCurrentAnimSPlayTaskEndtime(float Endtime) {
    if (SPlayTask* t = Head()) t->dwEndTimes = Endtime;
}

void CGPUAnimationCtrl::setCurrentAnimSpeed(float s) {
    // The player refuses a speed that is not finite and keeps its own; so does this driver, so its
    // speed answers what really plays.
    if (!std::isfinite(s)) return;
    if (currentAnim == KDefaultStateName) DefaultAnimSpeed = s;
    speed = s;
    if (GpuSkinningPlayer* p = playerMono.get()) p->setSpeed(s);
}

void CGPUAnimationCtrl::onFrame() {
    if (!GlobalUpdateManager::bUpdate || !m_TaskManager) return;
    CVornManager* m = Model();
    GpuSkinningPlayer* p = playerMono.get();
    if (!m || !m->beReadyToUse() || !p) return;

    // 1. Go on only when the current action has ended (or there is none, or nothing plays).
    if (!currentAnim.empty() && p->isPlaying()) {
        const bool ended = p->playingClipName() == currentAnim && p->normalizedTime() >= 1.0f;
        if (!ended) return;
    }
    AdvanceDriverQueue(*this, [&] { return p->hasAction(KDefaultStateName); });
}

void CGPUAnimationCtrl::onDestroyed() {
    // The queue goes with the driver: its requests end now (their end callbacks run), and with the
    // queue gone, requests those callbacks push are refused.
    std::unique_ptr<SPlayTaskManager> queue = std::move(m_TaskManager);
    ++m_queueVersion;
    if (queue) queue->EndBodyAnimTasks();
}
