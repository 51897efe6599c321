/*
 * Pools actions and their two payloads, one for a skill and one for a hit taken. An action owns
 * its payloads: OnInit fetches a fresh pair, the setters swap one for another, and OnRelease hands
 * both back. Because objects are reused, the reset methods must return fields to their defaults,
 * or a value from an earlier use would show up in the next action.
 */
#include "units/SAction.h"

#include "core/ClassObjPool.h"
#include "units/CActionQueue.h"

SSkillAction* SSkillAction::Get() {
    return ClassObjPool<SSkillAction>::Get();
}

void SSkillAction::Destory() {
    Release();
}

// A field added to the payload needs a line here too, or it carries over to the next use.
void SSkillAction::Reset() {
    unTargetID = 0;
    x = y = z = 0;
    dwSpeicalActionFlag = 0;
    usSkillActionSpeed = 0;
    eActionType = eSkillActionType_Fire;
    bHasPreFire = false;
    unSkillID = 0;
    unSkillLevel = 0;
    vHitVel = Vector3();
    fJumpHeight = 0;
    vSkillPos = Vector3();
    vSkillDir = Vector2();
    fFlySpeed = 0;
    uiFlyTime = 0;
    fDownAcceleration = 0;
    dwTraceDelayTime = 0;
    dwTraceDeadDelayTime = 0;
    dwHitPointTime = 0;
    stSkillReply.reset();
    uiTargetIndex = 0;
    bSkipPlayAction = false;
    dwSpeicalActionTime = 0;
    bPlayedAnim = false;
}

SBeAttacked* SBeAttacked::Get() {
    return ClassObjPool<SBeAttacked>::Get();
}

void SBeAttacked::Destory() {
    Release();
}

void SBeAttacked::Reset() {
    bShowNum = false;
    nDamage = 0;
    ucEffectFlag = 0;
    dwSpeicalActionFlag = 0;
    AttackPlayerID = 0;
    TargetPlayerID = 0;
    SkillID = 0;
    SkillLevel = 0;
    uEffectID = 0;
    uDelayTime = 0;
    fHitFeedPosX = fHitFeedPosY = fHitFeedPosZ = 0;
    fJumpHeight = 0;
    fAssaultSpeed = 0;
    fFactor = 0;
    bPlayHitSound = false;
}

SAction* SAction::Get() {
    return ClassObjPool<SAction>::Get();
}

void SAction::Destory() {
    Release();
}

void SAction::ResetFields() {
    stType = A_INTONATE;
    bSkip = false;
    bFromClient = false;
    dwSerialNo = 0;
    dwPushTime = 0;
    dwBeginRunTime = 0;
    uiSkillReplyId = 0;
    strActionName.clear();
    strEffectPath.clear();
    strTraceEffectPath.clear();
    strTargetEffectPath.clear();
    strSelectPointEffect.clear();
}

void SAction::OnInit() {
    ResetFields();
    // A payload left from an earlier use would have gone back with OnRelease; never leak one.
    if (beattackedinfo) beattackedinfo->Destory();
    if (skillactioninfo) skillactioninfo->Destory();
    beattackedinfo = SBeAttacked::Get();
    skillactioninfo = SSkillAction::Get();
}

void SAction::OnRelease() {
    // Done first, so the queue drops its pointer before the action is emptied for reuse.
    if (m_queue) m_queue->Forget(this);
    ResetFields();
    if (beattackedinfo) beattackedinfo->Destory();
    if (skillactioninfo) skillactioninfo->Destory();
    // Nulled so that the next OnInit does not release the same payload a second time.
    beattackedinfo = nullptr;
    skillactioninfo = nullptr;
}

// Takes ownership of info and releases the payload it replaces. Setting the same pointer again
// must do nothing, or the action would keep a payload already given back. Null is accepted and
// leaves the action without one.
void SAction::SetSkillInfo(SSkillAction* info) {
    if (info == skillactioninfo) return;
    if (skillactioninfo) skillactioninfo->Destory();
    skillactioninfo = info;
}

void SAction::SetAttackInfo(SBeAttacked* info) {
    if (info == beattackedinfo) return;
    if (beattackedinfo) beattackedinfo->Destory();
    beattackedinfo = info;
}
