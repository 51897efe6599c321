// The unit's armed hit-point sound and the run steps it reports, read off its model's frames.
#include "core/CSharpCallLuaUtil.h"
#include "lua/LuaObject.h"
#include "model_runtime/CVornManager.h"
#include "platform/SoundManager.h"
#include "units/ClientCharacter.h"

// ---- hit-point sound and run steps ----

void ClientCharacter::SetActionHitPoint(const std::string& actionName, int32_t HitPointFrame,
                                        const std::string& soundPath) {
    PATCH_SLOT(kSetActionHitPoint, actionName, HitPointFrame, soundPath);
    m_ActionHitPoint.strActionName = actionName;
    m_ActionHitPoint.nHitPointFrame = HitPointFrame;
    m_ActionHitPoint.strHitPointSound = soundPath;
}

void ClientCharacter::ResetActionHitPoint() {
    PATCH_SLOT(kResetActionHitPoint);
    m_ActionHitPoint.strActionName.clear();
    m_ActionHitPoint.nHitPointFrame = -1;
    m_ActionHitPoint.strHitPointSound.clear();
}

// Runs one of two checks, by current animation: a player in its run animation is tested for steps,
// anything else for the armed hit-point sound.
void ClientCharacter::CheckActionHitPoint() {
    PATCH_SLOT(kCheckActionHitPoint);
    CVornManager* model = GetVornManager();
    if (model == nullptr) return;
    const std::string a = GetCurrentAnimate();
    const bool heroRunning = IsPlayer() && a == m_strRunAction;
    if (!heroRunning) {
        ActionHitPoint& hp = m_ActionHitPoint;
        // ResetActionHitPoint leaves -1 here, so zero or less counts as not armed; an armed point
        // also waits until its own action is the one playing.
        if (hp.nHitPointFrame <= 0 || hp.strActionName != a) return;
        const CVornManager::AniSquene* seq = model->GetAniSquene(a);
        if (seq == nullptr) return;
        // The armed frame counts from the start of the animation: start 40 with hit frame 12 gives
        // model frame 52.
        const int64_t at = int64_t{seq->startFrame} + hp.nHitPointFrame;
        if (model->CurFrame < at || model->LastFrame < at) return;
        // Copied because the reset clears the string. Disarming before playing makes the sound
        // come once per SetActionHitPoint.
        const std::string sound = hp.strHitPointSound;
        ResetActionHitPoint();
        Saroq::SoundManager::Instance()->Play3DEvent(sound, _position, true);
        return;
    }
    const CVornManager::AniSquene* run = model->GetAniSquene(a);
    if (m_vRunStepHitPoint.empty() || run == nullptr) return;
    for (int32_t f : m_vRunStepHitPoint) {
        // Covers a step on the start frame when the loop restarts: for a run of 10 to 30, f = 10
        // matches once LastFrame is 29 or more.
        const bool wrapped = (f == run->startFrame || f == run->EndFrame) && run->startFrame + 1 >= f &&
                             model->LastFrame >= run->EndFrame - 1;
        const bool reached = model->CurFrame >= f && model->LastFrame >= f;
        if (wrapped || reached) {
            CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eOnPlayerStep, _id);
            // One report per call at most: the first matching entry ends the search.
            return;
        }
    }
}
