// The effect manager's creations of live effects, the cast placement of their instances, and the
// steering calls on registered effects.
#include <algorithm>

#include "core/DataConfigManager.h"
#include "core/Extensions.h"
#include "core/GamePoolManager.h"
#include "core/Logger.h"
#include "core/TimeManager.h"
#include "core/Tool.h"
#include "effects/CEffectManager.h"
#include "effects/DynamicCullingSystem.h"
#include "effects/EffectInstance.h"
#include "effects/SkillBulletEffect.h"
#include "effects/SkillModelEffect.h"
#include "engine/Layers.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "model_runtime/CVornManager.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"

namespace {
uint32_t Now() {
    return TimeManager::Instance()->m_uAccTime;
}

// Id 0 stands for no unit and gives null without a lookup, so callers test the pointer and not the
// id.
ClientCharacter* Unit(uint32_t id) {
    return id != 0 ? ClientCharacterManager::Instance()->GetClientCharacter(id) : nullptr;
}

// Returns 0 both for no skill and for an id without a config row, so a caller comparing the type
// with 8 handles an unknown skill like an ordinary one.
int32_t SkillType(uint32_t skillID) {
    if (skillID == 0) return 0;
    const auto* row =
        Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicSkillBaseData(static_cast<int>(skillID));
    return row ? row->nSkillType : 0;
}
}  // namespace

// Prepares the shared shell for both model creations: a pooled root object under the effect root,
// with no instances, timing or registration yet. The caller adds those in that order.
SkillModelEffect* CEffectManager::BuildEffect(const std::string& name,
                                              std::shared_ptr<const EFFECT_COMPLIED> ec) {
    SceneObject* root = GamePoolManager::Instance()->GetTempObj("SkillModelEffect");
    root->transform()->setParent(GetEffectRoot(), false);
    Tool::Identity(root->transform());
    SkillModelEffect* effect = SkillModelEffect::Get();
    effect->setGameObject(root);
    // The layer goes on the root before any instance exists, because MakeInstances copies the
    // root's layer to each instance object it creates.
    Extensions::ESetLayer(root, "Player", true);
    effect->_filename = name;
    // The effect shares ownership of the compiled data. Its instances keep raw pointers to records
    // inside that data, so it has to stay alive as long as they use it.
    effect->effectData = std::move(ec);
    return effect;
}

namespace {
// Step 6 of the creations: the active instance slots, each with its object and its model.
uint32_t MakeInstances(SkillModelEffect* effect, const EFFECT_COMPLIED& ec, bool placed,
                       const Vector3& startPos, const Vector3& targetPos, float actionSpeed) {
    uint32_t longest = 0;
    SceneObject* root = effect->gameObject();
    for (int i = 0; i < EffectBase::kSlots; ++i) {
        const EFFECT_INSTANCE_COMPILED* rec = ec.Instance(i);
        // Skipped slots get no instance, and slot indexes are not compacted, so later loops over
        // instanceObjs have to test for null.
        if (!rec || !rec->bActiveInstance) continue;
        SceneObject* obj = GamePoolManager::Instance()->GetTempObj("EffectInstance_" + std::to_string(i));
        obj->transform()->setParent(root->transform(), false);
        obj->setLayer(root->layer());
        Tool::Identity(obj->transform());
        EffectInstance* inst = EffectInstance::Get();
        inst->setGameObject(obj);
        inst->_effect = effect;
        inst->data = rec;
        inst->InitData();
        inst->_filename = effect->_filename;
        uint32_t life = rec->dwLife;
        // Only a creation with world positions enters here. An unplaced one ignores both vectors
        // and the action speed, and keeps the record's own life even when it is 0.
        if (placed) {
            inst->SetPosition(startPos);
            inst->m_BornPosition = startPos;
            inst->m_TargetPosition = targetPos;
            // Zero means no override, so the speed the instance already has stays.
            if (actionSpeed != 0) inst->fActionSpeed = actionSpeed;
            // An instance that ends by life but has none of its own borrows the effect's: with
            // dwLife 0 and dwLife1 1500 it lives 1500.
            if (rec->nMode == eTerminateMode_Life && rec->dwLife == 0) life = ec.dwLife1;
        }
        inst->dwInstLife = life;
        // The longest life goes back to the caller as a fallback for the whole effect: lives of
        // 800, 1500 and 0 give 1500.
        longest = std::max(longest, life);
        effect->instanceObjs[i] = inst;
        // A record without its own model path uses the model of the whole effect.
        inst->InitModel(rec->strInstModelPath.empty() ? ec.strModelPath : rec->strInstModelPath);
    }
    return longest;
}
}  // namespace

// Runs from compiling through culling, building, instance creation, casting and starting to
// registration, and returns the registered id. An empty name, data that fails to compile or a
// culled effect returns 0 before anything is taken from the pool.
uint32_t CEffectManager::CreateEffectModel(const std::string& _filename, const Vector3& startPos,
                                           const Vector3& targetPos, uint32_t uSrcID, uint32_t uTarID,
                                           float moveSpeed, float scale, uint32_t uDuration,
                                           uint32_t uSkillID, uint32_t uSkillLevel, bool bSkipCast,
                                           bool bIsUseSound, uint8_t uModelEffectFlag, float actionSpeed) {
    PATCH_SLOT_R(uint32_t, kCreateEffectModel, _filename, startPos, targetPos, uSrcID, uTarID, moveSpeed,
                 scale, uDuration, uSkillID, uSkillLevel, bSkipCast, bIsUseSound, uModelEffectFlag,
                 actionSpeed);
    if (_filename.empty()) return 0;
    ClientCharacter* src = Unit(uSrcID);
    ClientCharacter* dst = Unit(uTarID);
    const std::string name = EffectConfigName(_filename);
    std::shared_ptr<const EFFECT_COMPLIED> ec;
    if (!CompileImmediate(name, ec) || !ec) return 0;
    // A positive iAlwayDisplay bypasses the view test altogether.
    if (ec->iAlwayDisplay <= 0) {
        Saroq::DynamicCullingSystem* grid = Saroq::DynamicCullingSystem::Instance();
        const bool startIn = grid->CheckPositionInView(startPos);
        const bool targetIn = grid->CheckPositionInView(targetPos);
        // With a source, the effect is kept if the source is a role or a tower, or if either end
        // is in view; having a target unit does not count. Without a source, a target unit alone
        // is enough, even when both ends are out of view.
        const bool go =
            src ? (src->IsRole() || startIn || src->IsTower() || targetIn) : (dst || startIn || targetIn);
        if (!go) return 0;
    }
    SkillModelEffect* effect = BuildEffect(name, ec);
    effect->Init(src, dst);
    effect->setSkillID(uSkillID);
    effect->setSkillLevel(uSkillLevel);
    effect->SetModelEffectLife(static_cast<int32_t>(uDuration));
    effect->SetFlySpeed(moveSpeed);
    effect->SetScale(scale);
    // The start time has to be set before the cast below, since CastModelEffect derives the born
    // times from it.
    effect->m_dwStartTime = Now();
    effect->m_dwFlyTime = static_cast<int32_t>(ec->dwLife1);
    effect->InitData();
    const uint32_t longest = MakeInstances(effect, *ec, true, startPos, targetPos, actionSpeed);
    // An effect that ends by life but has no time of its own lasts as long as its longest
    // instance: dwLife1 0 with instance lives of 800 and 1200 gives 1200.
    if (ec->nTerminateMode == eTerminateMode_Life && effect->m_dwFlyTime == 0)
        effect->m_dwFlyTime = static_cast<int32_t>(longest);
    const int32_t type = SkillType(uSkillID);
    uint32_t shakeRole = uSrcID;
    // Skill type 8 swaps the roles: the effect is cast on the target with the source as its
    // partner, and the camera shake follows the target. bSkipCast holds back only the ordinary
    // cast, not this one. If neither branch runs, the instances stay at startPos, where
    // MakeInstances put them.
    if (src && !src->IsErrorPlayer() && type != 8 && !bSkipCast) {
        CastModelEffect(src, effect, dst);
    } else if (dst && !dst->IsErrorPlayer() && type == 8) {
        CastModelEffect(dst, effect, src);
        shakeRole = uTarID;
    }
    ShakeCamera(effect, shakeRole);
    effect->TryStart(bIsUseSound);
    return RegisterEffect(effect);
}

// Maps flat coordinates onto the ground plane and hands over to CreateEffectModel: a start of (3,
// 7) becomes (3, 0, 7). The units travel as ids and are looked up again there.
uint32_t CEffectManager::CreateEffect(const std::string& strPath, float fScale, ClientCharacter* pSrcPlayer,
                                      ClientCharacter* pDstPlayer, float fStartX, float fStartY, float fEndX,
                                      float fEndY, bool bGloble, float fSpeed, uint32_t uSkillID,
                                      uint32_t uSkillLevel, bool bPet, bool bSkipCast, float actionSpeed) {
    PATCH_SLOT_R(uint32_t, kCreateEffect, strPath, fScale, pSrcPlayer, pDstPlayer, fStartX, fStartY, fEndX,
                 fEndY, bGloble, fSpeed, uSkillID, uSkillLevel, bPet, bSkipCast, actionSpeed);
    const uint32_t srcID = pSrcPlayer ? pSrcPlayer->ID() : 0;
    uint32_t dstID = pDstPlayer ? pDstPlayer->ID() : 0;
    if (uSkillID != 0) {
        const auto* row = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicSkillBaseData(
            static_cast<int>(uSkillID));
        if (row && row->nCommonAttack > 0) {
            // A common attack aimed at its own source is treated as having no target.
            if (pSrcPlayer && pDstPlayer && pSrcPlayer == pDstPlayer) dstID = 0;
            if (pSrcPlayer && !pDstPlayer) dstID = 0;
        }
    }
    // The fixed arguments mean a duration of 0, no sound and a model flag of 0.
    return CreateEffectModel(strPath, Vector3(fStartX, 0, fStartY), Vector3(fEndX, 0, fEndY), srcID, dstID,
                             fSpeed, fScale, 0, uSkillID, uSkillLevel, bSkipCast, false, 0, actionSpeed);
}

// Creates an effect with no units, so there is no culling, placement, cast or camera shake. With
// IsStart false it is registered but not started, which lets CreateSkillModelEffect finish its
// setup and start it itself.
uint32_t CEffectManager::CreateSingleEffectModel(const std::string& _filename, bool IsStart) {
    PATCH_SLOT_R(uint32_t, kCreateSingleEffectModel, _filename, IsStart);
    if (_filename.empty()) return 0;
    const std::string name = EffectConfigName(_filename);
    std::shared_ptr<const EFFECT_COMPLIED> ec;
    if (!CompileImmediate(name, ec) || !ec) return 0;
    SkillModelEffect* effect = BuildEffect(name, ec);
    effect->m_dwStartTime = Now();
    effect->m_dwFlyTime = static_cast<int32_t>(ec->dwLife1);
    effect->InitData();
    const uint32_t longest = MakeInstances(effect, *ec, false, Vector3(), Vector3(), 0);
    if (ec->nTerminateMode == eTerminateMode_Life && effect->m_dwFlyTime == 0)
        effect->m_dwFlyTime = static_cast<int32_t>(longest);
    if (IsStart) effect->TryStart(true);
    return RegisterEffect(effect);
}

// Configures an effect that CreateSingleEffectModel has already registered, and starts it last,
// once life, scale, timing and placement are set. With a source it is also cast and shakes the
// camera; without one, only life and scale are applied.
uint32_t CEffectManager::CreateSkillModelEffect(const std::string& pEffectName, ClientCharacter* pSrcPlayer,
                                                float fScale, uint32_t dwFlyTime,
                                                ClientCharacter* pDestPlayer, int32_t nPrepareTime,
                                                float fFlySpeed, bool use_effect_sound, float speedUp,
                                                uint32_t passedTime, bool bStatus) {
    PATCH_SLOT_R(uint32_t, kCreateSkillModelEffect, pEffectName, pSrcPlayer, fScale, dwFlyTime, pDestPlayer,
                 nPrepareTime, fFlySpeed, use_effect_sound, speedUp, passedTime, bStatus);
    if (pEffectName.empty()) return 0;
    uint32_t id = 0;
    EffectBase* effect = nullptr;
    if (pSrcPlayer) {
        // An invisible source suppresses the effect unless bStatus is set.
        if (!pSrcPlayer->IsVisiable() && !bStatus) return 0;
        id = CreateSingleEffectModel(pEffectName, false);
        effect = GetEffectBase(id);
        if (!effect || !effect->effectData) {
            DeleteEffect(id);
            return 0;
        }
        effect->SetModelEffectLife(static_cast<int32_t>(dwFlyTime));
        effect->SetFlySpeed(fFlySpeed);
        effect->SetScale(fScale);
        // The factor multiplies the delay, so values below 1 shorten it: a delay of 400 with
        // speedUp 0.5 becomes 200. The fraction is cut off.
        effect->m_dwDelay = static_cast<uint32_t>(static_cast<float>(effect->m_dwDelay) * speedUp);
        const uint32_t now = Now();
        // Backdates the start for an effect that joins late: now 10000 and passedTime 300 give
        // 9700. If passedTime is not below now, the start stays at now, which keeps the unsigned
        // subtraction from wrapping.
        effect->m_dwStartTime = passedTime < now ? now - passedTime : now;
        uint32_t role = 0;
        // The shake is tied to the target, or to the main role if there is no target, or to id 0
        // if there is neither.
        if (pDestPlayer) {
            role = pDestPlayer->ID();
        } else if (ClientCharacter* main = ClientCharacterManager::Instance()->GetMainRole()) {
            role = main->ID();
        }
        ShakeCamera(effect, role);
        // Has to follow the delay, start time and scale settings above, because the cast computes
        // born times and instance scales from them.
        CastModelEffect(pSrcPlayer, effect, pDestPlayer);
        // A non-zero prepare time is applied after the life taken from dwFlyTime, so it is the
        // last one set.
        if (nPrepareTime != 0) effect->SetModelEffectLife(nPrepareTime);
    } else {
        id = CreateSingleEffectModel(pEffectName, false);
        effect = GetEffectBase(id);
        if (!effect) return id;
        effect->SetModelEffectLife(static_cast<int32_t>(dwFlyTime));
        effect->SetScale(fScale);
    }
    effect->TryStart(use_effect_sound);
    return id;
}

// Unlike CreateSkillModelEffect, this needs a valid source. The fixed arguments leave the timing
// alone: a speedUp of 1 keeps the delay and a passedTime of 0 starts the effect now.
uint32_t CEffectManager::PlayEffect(const std::string& pEffectName, ClientCharacter* pSrcPlayer, float fScale,
                                    uint32_t dwFlyTime, ClientCharacter* pDestPlayer, bool bStatus) {
    PATCH_SLOT_R(uint32_t, kPlayEffect, pEffectName, pSrcPlayer, fScale, dwFlyTime, pDestPlayer, bStatus);
    if (!pSrcPlayer || pEffectName.empty() || pSrcPlayer->IsErrorPlayer()) return 0;
    return CreateSkillModelEffect(pEffectName, pSrcPlayer, fScale, dwFlyTime, pDestPlayer, 0, 0, true, 1, 0,
                                  bStatus);
}

uint32_t CEffectManager::CreateBulletEffect(uint32_t uSrcID, uint32_t uSkillID, uint32_t uSkillLevel,
                                            uint32_t uReplyID, float fFlySpeed, float fDownAcce, float fScale,
                                            uint32_t uTraceDelay, uint32_t uTraceDeadDelay, uint32_t uFlyTime,
                                            float fPosX, float fPosY, float fTarX, float fTarY,
                                            const std::string& strEffect, const std::string& strBornEffect,
                                            const std::string& strDeadEffect) {
    PATCH_SLOT_R(uint32_t, kCreateBulletEffect, uSrcID, uSkillID, uSkillLevel, uReplyID, fFlySpeed, fDownAcce,
                 fScale, uTraceDelay, uTraceDeadDelay, uFlyTime, fPosX, fPosY, fTarX, fTarY, strEffect,
                 strBornEffect, strDeadEffect);
    if (strEffect.empty()) return 0;
    const std::string effect = EffectConfigName(strEffect);
    // Empty born and dead names stay empty and are not turned into config names; only the main
    // effect name is required.
    const std::string born = strBornEffect.empty() ? strBornEffect : EffectConfigName(strBornEffect);
    const std::string dead = strDeadEffect.empty() ? strDeadEffect : EffectConfigName(strDeadEffect);
    Vector3 start(fPosX, 0, fPosY);
    if (ClientCharacter* src = Unit(uSrcID)) {
        // The given position remains the start if the source is not found, the effect has no
        // compiled data or it has no records.
        const Cache* c = GetEffectSetting(effect);
        if (c && c->ec) {
            // Every slot is visited; the last record decides.
            for (int i = 0; i < EffectBase::kSlots; ++i) {
                const EFFECT_INSTANCE_COMPILED* rec = c->ec->Instance(i);
                // Records that are not active count here too, unlike in MakeInstances.
                if (!rec) continue;
                start = src->GetBindPosition(
                    rec->nBindWhere,
                    rec->nBindWhere == eEffectBindPart_Bone ? rec->szBindBone : std::string(), false);
            }
        }
    }
    EffectBase* e = SkillBulletEffect::CreateSkillBulletEffect(
        uSrcID, uSkillID, uSkillLevel, uReplyID, fFlySpeed, fDownAcce, fScale, uTraceDelay, uTraceDeadDelay,
        uFlyTime, start, Vector3(fTarX, 0, fTarY), effect, born, dead);
    // A bullet that could not be created is not registered and yields 0.
    return e ? RegisterEffect(e) : 0;
}

uint32_t CEffectManager::CreateScreenEffect(const std::string& effectName, Transform* parent) {
    PATCH_SLOT_R(uint32_t, kCreateScreenEffect, effectName, parent);
    const uint32_t id = CreateSingleEffectModel(effectName, true);
    // The effect has already been started by now. If the creation failed there is nothing to
    // attach, and the returned id is 0.
    if (EffectBase* e = GetEffectBase(id)) e->RenderInUI(parent, 290);
    return id;
}

// Binds an effect to its caster and places each instance by its action. The switch sets positions,
// tracks and rotations around the caster; the step after it then moves spray and trace instances
// to their bind position.
void CEffectManager::CastModelEffect(ClientCharacter* pScr, EffectBase* pEffect,
                                     ClientCharacter* pTargetPlayer) {
    PATCH_SLOT(kCastModelEffect, pScr, pEffect, pTargetPlayer);
    if (!pScr || !pEffect || !pEffect->effectData) return;
    const EFFECT_COMPLIED& ec = *pEffect->effectData;
    // The delay postpones birth: a start of 9700 and a delay of 200 give 9900, which each instance
    // below receives as well.
    pEffect->m_dwBornTime = pEffect->m_dwStartTime + pEffect->m_dwDelay;
    pEffect->Init(pScr, pTargetPlayer);
    // Caps the configured count at the slot array, so a larger nInstNum cannot index past it.
    const int n = std::min(ec.nInstNum, EffectBase::kSlots);
    const Vector3 P = pScr->GetPosition();
    const float facing = pScr->GetTargetDir();
    for (int i = 0; i < n; ++i) {
        EffectInstance* inst = pEffect->instanceObjs[i];
        if (!inst || !inst->data) continue;
        inst->bUpdateBind = true;
        // Multiplies in place, so a second cast of the same effect would scale it again: with
        // m_Scale 2, an instance at 1.5 goes to 3 and then to 6.
        inst->fScale *= pEffect->m_Scale;
        inst->SetScale(inst->fScale);
        inst->dwBornTime = pEffect->m_dwBornTime;
        // An error player counts as no target for the instance and is passed as id 0.
        const uint32_t dst = pTargetPlayer && !pTargetPlayer->IsErrorPlayer() ? pTargetPlayer->ID() : 0;
        inst->InitPlayer(pScr->ID(), dst);
        // Reads m_BornPosition when called, so each case has to assign that first.
        auto place = [&] { inst->SetPosition(inst->m_BornPosition); };
        // Only fills the random offsets and fall height; it does not move the instance.
        auto scatter = [&] {
            inst->fXOffset = Random::range(-6.0f, 6.0f);
            inst->fZOffset = Random::range(-6.0f, 6.0f);
            inst->fYOffset = Random::range(0.0f, 3.0f);
            inst->fFallHeight = Random::range(0.6f, 4.0f);
        };
        switch (inst->data->nAction) {
            case eActionFollow:
            case eActionFollowPos:
            case eActionFollowAssault:
                inst->m_BornPosition = P;
                place();
                inst->nTrackType = eTrackType_Line;
                inst->m_TargetPosition = P;
                // An effect that faces the camera keeps its rotation. Otherwise a fixed direction
                // takes precedence over the caster's facing.
                if (!ec.bFaceToCamera) inst->SetRotation(ec.bFixDir ? GetEffectFixDirAngle(pEffect) : facing);
                break;
            case eActionTrace:
                inst->m_BornPosition = P;
                place();
                inst->vInstPos = inst->m_BornPosition;
                break;
            case eActionFall:
            case eActionFollowSpray:
            case eActionSpray:
                inst->m_TargetPosition = P;
                // The instance starts above its target by the fall height it already holds: P.y 2
                // and height 3 give a born height of 5 and a target height of 2.
                inst->m_BornPosition = Vector3(P.x, P.y + inst->fFallHeight, P.z);
                place();
                inst->fGroundZ = inst->data->nAction == eActionSpray ? P.y + 0.1f : P.y;
                // Only a spray is turned here, and its correction is added to the facing alone: 90
                // plus 15 gives 105, while a fixed direction is used as it is.
                if (inst->data->nAction == eActionSpray && !ec.bFaceToCamera)
                    inst->SetRotation(ec.bFixDir ? GetEffectFixDirAngle(pEffect)
                                                 : facing + inst->data->fRotCorrect);
                break;
            case eActionPointToNpc:
                inst->m_BornPosition = P;
                place();
                inst->nTrackType = eTrackType_Line;
                inst->m_TargetPosition = P;
                // Turns to the caster's facing without checking the camera or fixed-direction
                // settings.
                inst->SetRotation(facing);
                break;
            case eActionSkillBarCollect:
                // Spreads the birth points up to 1 unit from the caster along x and z, at the
                // caster's height.
                inst->m_BornPosition = P + Vector3(Random::range(-1.0f, 1.0f), 0, Random::range(-1.0f, 1.0f));
                place();
                scatter();
                break;
            case eActionFullScreen:
                inst->m_BornPosition = P;
                place();
                scatter();
                break;
            // Other actions keep the position they had before the cast, though their scale, birth
            // time and units are already set.
            default:
                break;
        }
        // Has to come after the switch, because it replaces the born, target and current positions
        // set there for a spray. The ground height and rotation from the switch remain.
        if (inst->data->nAction == eActionSpray) {
            const Vector3 b = inst->GetBindPosition();
            inst->m_TargetPosition = b;
            inst->m_BornPosition = b;
            inst->SetPosition(b);
        } else if (inst->data->nAction == eActionTrace) {
            // Only the current position moves to the bind point; m_BornPosition and vInstPos still
            // hold the caster's position.
            inst->SetPosition(inst->GetBindPosition());
        }
    }
}

// ---- steering ----

void CEffectManager::SetEffectInstancePlayDead(uint32_t id) {
    PATCH_SLOT(kSetEffectInstancePlayDead, id);
    EffectBase* e = GetEffectBase(id);
    if (!e) return;
    bool any = false;
    for (EffectInstance* inst : e->instanceObjs) {
        if (!inst || !inst->HasDeadAnimation()) continue;
        // Only instances with a dead animation are flagged; the others are left as they are.
        inst->SetProperty(eInstanceProperty_Manual, true);
        any = true;
    }
    // With no dead animation to play, the effect is deleted at once. Otherwise it stays registered
    // and this method does not remove it.
    if (!any) DeleteEffect(id);
}

void CEffectManager::RestartEffect(uint32_t id) {
    PATCH_SLOT(kRestartEffect, id);
    if (EffectBase* e = GetEffectBase(id)) e->Restart();
}

void CEffectManager::SetEffectRenderMaskRange(uint32_t id, float minx, float miny, float maxx, float maxy) {
    PATCH_SLOT(kSetEffectRenderMaskRange, id, minx, miny, maxx, maxy);
    if (EffectBase* e = GetEffectBase(id)) e->SetEffectRenderMaskRange(minx, miny, maxx, maxy);
}

// Matches by source id only, so effects that merely target this player are left unchanged.
void CEffectManager::SetAnyPlayerEffectLayerByID(uint32_t playerId, bool isShow) {
    PATCH_SLOT(kSetAnyPlayerEffectLayerByID, playerId, isShow);
    for (EffectBase* e : m_lstEffectBase)
        if (e->GetSrcID() == playerId) e->SetChildLayer(isShow);
}

// Returns 0 when the effect, the instance or its model is absent, so a caller cannot tell that
// apart from a stored resource type of 0.
int32_t CEffectManager::GetEffectResourceType(uint32_t id, int32_t index) {
    PATCH_SLOT_R(int32_t, kGetEffectResourceType, id, index);
    EffectBase* e = GetEffectBase(id);
    EffectInstance* inst = e ? e->Instance(index) : nullptr;
    CVornManager* vm = inst ? inst->vorn() : nullptr;
    return vm ? vm->_ResourceType : 0;
}
