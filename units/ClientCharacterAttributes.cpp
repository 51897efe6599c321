// The unit's attribute map and its looks: hit flash, transparency, outline, shadow, rim light,
// bone dye, afterimages and mesh colliders; then scale and size.
//
// Colours and material values go to the model component's material effects; a unit without a
// model component keeps only its own state (the stages, the transparency, the rim state).
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/DataConfigManager.h"
#include "core/TimeManager.h"
#include "core/XConfig.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "model_runtime/CVornEffectBoneDye.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/MatEffectBase.h"
#include "model_runtime/ModelCollider.h"
#include "model_runtime/ModelGhostSystem.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/PlayerStatusMgr.h"
#include "units/SPlayerStatusDataOfClient.h"

// ---- attributes ----

void ClientCharacter::SetAttribute(int32_t type, float value) {
    // Stores one attribute and tells Lua when it changed. The decoration view attribute is also
    // applied as a mask first: the clamp turns negative values into 0 and 70000 into 65535, which
    // sets all sixteen bits. With this argument order of min and max, a value that is not a number
    // ends as mask 0.
    PATCH_SLOT(kSetAttribute, type, value);
    if (type == CharAttr_PlayerDecorationView) {
        // The mask is the low 16 bits of the value's integer part.
        CharacterSetDecorationShow(
            static_cast<uint16_t>(static_cast<int64_t>(std::max(0.0f, std::min(value, 65535.0f)))));
    }
    if (!(value > 0)) value = 0;  // also a value that is not a number
    auto it = _playerAttribute.find(type);
    // Copied before the write below, which would otherwise hide the old value. A missing entry
    // counts as 0, so storing 0 for a new type adds an entry but sends nothing to Lua.
    float previous = it == _playerAttribute.end() ? 0.0f : it->second;
    _playerAttribute[type] = value;
    if (previous != value) SendValueChangeToLua(ePlayerValuetType::SetAttribute, type);
}

float ClientCharacter::GetAttribute(int32_t type) {
    PATCH_SLOT_R(float, kGetAttribute, type);
    // Uses find, so reading an absent type gives 0 without adding an entry.
    auto it = _playerAttribute.find(type);
    return it == _playerAttribute.end() ? 0.0f : it->second;
}

int32_t ClientCharacter::GetPowerTypeMax(int32_t type) {
    if (s_patch.IsPatched(kGetPowerTypeMax)) [[unlikely]]
        return s_patch.Invoke<int32_t>(kGetPowerTypeMax, type);
    switch (type) {
        case CharAttr_SkillEnergy:
            return CharAttr_SkillEnergyMax;
        case CharAttr_SkillDander:
            return CharAttr_SkillDanderMax;
        case CharAttr_SkillDanderEx:
            return CharAttr_SkillDanderExMax;
        // Types with no case of their own, unknown ones included, are measured against
        // CharAttr_MaxMP.
        default:
            return CharAttr_MaxMP;
    }
}

// ---- hit flash ----

void ClientCharacter::SetBeAttacking(bool value) {
    PATCH_SLOT(kSetBeAttacking, value);
    // False does not stop a flash; it runs out in UpdateAttackingStatus or is cut short by
    // StopSplashColor.
    if (!value) return;
    // Read before the stamp is renewed. A hit during a running flash only restarts the time and
    // leaves the stage, so the colour does not jump back to red once white has been sent.
    bool running = uAttackedTime != 0;
    uAttackedTime = TimeManager::Instance()->elapsed_u32();
    // A clock that reads 0 still marks a running flash.
    if (uAttackedTime == 0) uAttackedTime = 1;
    if (!running) {
        EnablePlayerProperty(PROPERTY_BEATTACKING);
        nHitType = 1;
    }
}

void ClientCharacter::UpdateAttackingStatus() {
    PATCH_SLOT(kUpdateAttackingStatus);
    // A colour goes out only when the stage changes.
    if (uAttackedTime != 0) {
        // Unsigned subtraction stays right when the clock wraps: a stamp of 4294967290 and a
        // reading of 20 give 26.
        uint32_t d = TimeManager::Instance()->elapsed_u32() - uAttackedTime;
        // nHitType holds the next step: 1 waits for red, 2 for white, 3 for the end. Updates at
        // 10, 60 and 130 after the hit send red, white and black; updates in between send nothing.
        if (d < 50) {
            if (nHitType == 1) {
                ChangeSplashColor(HitRedColor);
                nHitType = 2;
            }
        } else if (d < 120) {
            if (nHitType == 2) {
                ChangeSplashColor(Color(1, 1, 1, 1));
                nHitType = 3;
            }
        } else {
            ChangeSplashColor(Color(0, 0, 0, 1));
            uAttackedTime = 0;
            nHitType = 0;
        }
    } else if (nHitType != 0) {
        // A stage left without a stamp: black goes out once, and clearing the stage keeps later
        // updates from sending it again.
        ChangeSplashColor(Color(0, 0, 0, 1));
        nHitType = 0;
    }
}

void ClientCharacter::ChangeSplashColor(const Color& color) {
    PATCH_SLOT(kChangeSplashColor, color);
    if (CVornManager* vm = _vornmanager.get()) vm->SetMatProperty("_SplashColor", color);
}

void ClientCharacter::StopSplashColor() {
    PATCH_SLOT(kStopSplashColor);
    nHitType = 0;
    // Has to be tested before the stamp is cleared, as only a running flash needs its colour taken
    // back.
    if (uAttackedTime != 0) ChangeSplashColor(Color(0, 0, 0, 1));
    uAttackedTime = 0;
}

// ---- transparency ----

void ClientCharacter::SetTransparent(float fTransparent) {
    PATCH_SLOT(kSetTransparent, fTransparent);
    // denorm_min is the smallest positive float, so this returns only when the two values are
    // exactly equal; even a tiny change goes through.
    if (std::fabs(fTransparent - m_fTransparent) < std::numeric_limits<float>::denorm_min()) return;
    ToggleMatEffect(eTransparency, fTransparent < 1);
    m_fTransparent = fTransparent;
    Transparency(fTransparent);
}

void ClientCharacter::Transparency(float fTransParent) {
    PATCH_SLOT(kTransparency, fTransParent);
    // The material takes an offset from opaque: 1 becomes 0, 0.5 becomes -0.5 and 0 becomes -1.
    if (CVornManager* vm = _vornmanager.get()) vm->SetMatProperty("_Tweak_transparency", fTransParent - 1);
    // Pets fade with their owner; souls keep their own look.
    for (ClientCharacter* pet : pets)
        if (pet) pet->Transparency(fTransParent);
    for (ClientCharacter* pet : extraPets)
        if (pet) pet->Transparency(fTransParent);
}

void ClientCharacter::SetDeadDissolveEffectProgress(float progress) {
    PATCH_SLOT(kSetDeadDissolveEffectProgress, progress);
    if (CVornManager* vm = _vornmanager.get()) vm->SetMatProperty("_BurnAmount", progress);
}

void ClientCharacter::SetPlayerAlphaMax(float alpha) {
    PATCH_SLOT(kSetPlayerAlphaMax, alpha);
    m_fPlayerAlpha = alpha;
}

void ClientCharacter::UpdateTransparent() {
    PATCH_SLOT(kUpdateTransparent);
    // Bullets and dead units keep the transparency they last had.
    if (IsBullet() || __dead) return;
    float a = m_fPlayerAlpha;
    // Grass comes first and sets 0.5 outright, while a translucent or hiding status only lowers
    // the alpha. With m_fPlayerAlpha at 0.3, grass gives 0.5 and the status gives 0.3.
    if (HasPlayerProperty(PROPERTY_INGRASS))
        a = 0.5f;
    else if (statusMgr && statusMgr->HaveSpecialEffect(uint32_t{eStatus_Translucent | eStatus_Hide}))
        a = std::min(a, 0.5f);
    SetTransparent(a);
}

// ---- outline, shadow, rim light, material effects ----

void ClientCharacter::InitModelMaterial() {
    PATCH_SLOT(kInitModelMaterial);
    ClientCharacterManager* registry = ClientCharacterManager::Instance();
    SetOutLineWith(registry->nOutLineWith);
    SetTransparent(1);
    SetOpenShadow(registry->bOpenShadow != 0);
    ToggleMatEffect(eOpacity, true);
}

void ClientCharacter::SetOutLineWith(float width) {
    PATCH_SLOT(kSetOutLineWith, width);
    // A width of 0 or less switches the effect off, yet the width is still written to the
    // material.
    ToggleMatEffect(eOutline, width > 0);
    if (CVornManager* vm = _vornmanager.get()) vm->SetMatProperty("_Outline_Width", width);
}

void ClientCharacter::SetOutLineColor(const Color& color) {
    PATCH_SLOT(kSetOutLineColor, color);
    if (CVornManager* vm = _vornmanager.get()) vm->SetMatProperty("_Outline_Color", color);
}

void ClientCharacter::SetOutLineState(bool open) {
    PATCH_SLOT(kSetOutLineState, open);
    if (CVornManager* vm = _vornmanager.get()) vm->SetMatProperty("_OUTLINE", open ? 1.0f : 0.0f);
}

void ClientCharacter::SetOpenShadow(bool bShadow) {
    PATCH_SLOT(kSetOpenShadow, bShadow);
    // The effect stands for having no shadow, hence the inverted flag.
    ToggleMatEffect(eNoShadow, !bShadow);
}

void ClientCharacter::SetRimLightColor(bool isopen, bool isForce) {
    PATCH_SLOT(kSetRimLightColor, isopen, isForce);
    if (isopen == lastRimState && !isForce) return;
    // Remembered even without a model component. Once a model arrives, repeating the same state is
    // skipped above, so sending it to the new model takes isForce.
    lastRimState = isopen;
    CVornManager* vm = _vornmanager.get();
    if (!vm) return;
    if (isopen) {
        vm->SetMatProperty("_RimLight", int32_t{1});
        vm->SetMatProperty("_RimLight_Power", int32_t{1});
        vm->SetMatProperty("_RimLightColor", InGrassRimColor);
    } else {
        // Power and colour stay on the material; the next opening writes them again.
        vm->SetMatProperty("_RimLight", int32_t{0});
    }
}

void ClientCharacter::ToggleMatEffect(uint32_t mattype, bool isEnable) {
    PATCH_SLOT(kToggleMatEffect, mattype, isEnable);
    if (CVornManager* vm = _vornmanager.get()) vm->ToggleMatEffect(mattype, isEnable);
}

void ClientCharacter::Tint(const Color& color) {
    PATCH_SLOT(kTint, color);
}

void ClientCharacter::TintRecover() {
    PATCH_SLOT(kTintRecover);
}

void ClientCharacter::RefreshBuffState() {
    PATCH_SLOT(kRefreshBuffState);
    if (CVornManager* vm = _vornmanager.get()) vm->RefreshDynamicBonesStatusInfo();
}

// ---- bone dye ----

void ClientCharacter::SetBoneDyeColor() {
    PATCH_SLOT(kSetBoneDyeColor);
    ClientCharacter* role = ClientCharacterManager::Instance()->GetMainRole();
    // Without a main role the unit counts as one of the others.
    uint32_t color = role && role->_side == _side ? XConfig::specificColorMine : XConfig::specificColorOthers;
    if (color == m_uBoneDyeColor) return;
    m_uBoneDyeColor = color;
    ChangeBoneDyeColor(color);
}

void ClientCharacter::InitBoneDyeRender() {
    PATCH_SLOT(kInitBoneDyeRender);
    SceneObject* model = _model.get();
    if (!model) return;
    // Drops the dye parts of the previous model before collecting again. Without a model the
    // method has already returned and the old list stays.
    effectBoneDyes.clear();
    for (CVornEffectBoneDye* dye : model->getAllInChildren<CVornEffectBoneDye>(false))
        effectBoneDyes.emplace_back(dye);
    // The stored colour is applied directly, because SetBoneDyeColor returns early when the colour
    // has not changed and would leave the new parts undyed.
    ChangeBoneDyeColor(m_uBoneDyeColor);
}

void ClientCharacter::ChangeBoneDyeColor(uint32_t color) {
    // Does not store the colour: one passed in directly lasts until InitBoneDyeRender applies
    // m_uBoneDyeColor again.
    PATCH_SLOT(kChangeBoneDyeColor, color);
    for (auto& w : effectBoneDyes) {
        CVornEffectBoneDye* dye = w.get();
        if (!dye) continue;
        // Colour 0 is reserved for removing the dye and cannot be used as a dye itself.
        if (color != 0)
            dye->SetBoneDyeColor(color);
        else
            dye->ResetBoneDyeColor();
    }
}

// ---- afterimages and mesh colliders ----

void ClientCharacter::BuildColider() {
    PATCH_SLOT(kBuildColider);
    _modelcollider->BuildCollider();
}

void ClientCharacter::CloseColider() {
    PATCH_SLOT(kCloseColider);
    _modelcollider->CloseColider();
}

void ClientCharacter::EnbaleGenerateGhost(bool _enable, int32_t _generateintervaltimes, int32_t _lifetimes) {
    PATCH_SLOT(kEnbaleGenerateGhost, _enable, _generateintervaltimes, _lifetimes);
    // Used without a null check, so the ghost system must exist. Interval and lifetime are
    // overwritten on disabling too.
    ModelGhostSystem& ghosts = *_modelghostsystem;
    ghosts._enable = _enable;
    ghosts.SetCharacter(this);
    ghosts._generateintervaltimes = _generateintervaltimes;
    ghosts._lifetimes = _lifetimes;
}

// ---- scale and size ----

void ClientCharacter::SetScale(float value) {
    PATCH_SLOT(kSetScale, value);
    // Lets UpdateScale call this freely: an unchanged scale neither touches the transform nor
    // sends a message. The scale is stored even without a root object, and GetModelHight follows
    // it.
    if (value == m_scale) return;
    m_scale = value;
    if (SceneObject* root = gameobject.get()) root->transform()->setLocalScale({value, value, value});
    SendValueChangeToLua(ePlayerValuetType::SetModelScale);
}

void ClientCharacter::SetModelObjScale(float scale) {
    PATCH_SLOT(kSetModelObjScale, scale);
    // Separate from m_scale: it sizes the model object and the centre height in GetBindPosition,
    // but not GetModelHight.
    _modelscale = scale;
    if (SceneObject* model = _model.get()) model->transform()->setLocalScale({scale, scale, scale});
}

void ClientCharacter::SetModelHight(float value) {
    PATCH_SLOT(kSetModelHight, value);
    // Stored unscaled; GetModelHight multiplies by m_scale on reading, so 2 at scale 1.5 reads as
    // 3. Unlike SetScale, this sends its message even when the value is the same.
    modelHight = value;
    SendValueChangeToLua(ePlayerValuetType::SetModelSize);
}

void ClientCharacter::SetModelWight(float value) {
    PATCH_SLOT(kSetModelWight, value);
    modelWight = value;
    SendValueChangeToLua(ePlayerValuetType::SetModelSize);
}

float ClientCharacter::GetModelHight() {
    PATCH_SLOT_R(float, kGetModelHight);
    return modelHight * m_scale;
}

float ClientCharacter::GetModelWight() {
    PATCH_SLOT_R(float, kGetModelWight);
    return modelWight * m_scale;
}

Vector3 ClientCharacter::GetHitPosition() {
    PATCH_SLOT_R(Vector3, kGetHitPosition);
    // Half the scaled height above the unit's position: 1.5 up for a unit 3 high.
    return _position + Vector3(0, 0.5f * GetModelHight(), 0);
}

float ClientCharacter::GetEffectScale() {
    PATCH_SLOT_R(float, kGetEffectScale);
    return 1;
}

float ClientCharacter::GetBindEffectScale() {
    PATCH_SLOT_R(float, kGetBindEffectScale);
    return 1;
}

void ClientCharacter::RecordScaleStatus(int32_t nStatusID, int16_t sLevel) {
    PATCH_SLOT(kRecordScaleStatus, nStatusID, sLevel);
    // Kept so that ScaleLogic can still find the table row for shrinking after the status itself
    // is gone.
    m_pScaleStatusRecoder_nStatusID = nStatusID;
    m_pScaleStatusRecoder_sLevel = sLevel;
}

void ClientCharacter::DestroyScaleStatusRecorder() {
    PATCH_SLOT(kDestroyScaleStatusRecorder);
    // ScaleLogic reads an ID of 0 as no record.
    m_pScaleStatusRecoder_nStatusID = 0;
    m_pScaleStatusRecoder_sLevel = 0;
}

void ClientCharacter::UpdateScale() {
    PATCH_SLOT(kUpdateScale);
    if (!HasPlayerProperty(PROPERTY_NEEDUPDATESCALE)) return;
    float v = ScaleLogic();
    // ScaleLogic returns -1 for units it does not scale, and their size is left alone.
    if (v > -1) SetScale(v);
}

float ClientCharacter::ScaleLogic() {
    PATCH_SLOT_R(float, kScaleLogic);
    // Cleared first, so every early return ends the course; only the two returns that make a
    // partial step set it again for the next update.
    DisablePlayerProperty(PROPERTY_NEEDUPDATESCALE);
    if (!IsPlayer() && !IsMonster()) return -1;
    float s = m_scale;
    bool grow;
    const StatusData* row = nullptr;
    Saroq::DataConfigManager* tables = Saroq::DataConfigManager::Instance();
    if (statusMgr && statusMgr->HaveStatusClientEffect(PlayerStatusMgr::Status_Effect_Scale) != 0) {
        SPlayerStatusDataOfClient* status =
            statusMgr->GetStatusByClientEffect(PlayerStatusMgr::Status_Effect_Scale);
        if (!status) return s;
        row = tables->GetConfigJsonData_dicStatusListData(status->nStatusID, status->sLevel);
        RecordScaleStatus(status->nStatusID, status->sLevel);
        grow = true;
    } else {
        if (std::fabs(1 - s) < 0.001f) {
            if (m_pScaleStatusRecoder_nStatusID > 0) DestroyScaleStatusRecorder();
            return 1;
        }
        // Gradual shrinking needs a scale above 1 and a recorded status. It also ends a step that
        // went too far: from 0.98 the next call returns 1.
        if (!(s > 1 && m_pScaleStatusRecoder_nStatusID >= 1)) return 1;
        row = tables->GetConfigJsonData_dicStatusListData(m_pScaleStatusRecoder_nStatusID,
                                                          m_pScaleStatusRecoder_sLevel);
        grow = false;
    }
    // Without a table row the scale stays as it is and no further update is requested.
    if (!row) return s;
    const std::vector<float>& p = row->effectParam;
    // The target scale, then the growing and shrinking times in milliseconds. Missing entries give
    // target 1 and no time, so the change happens at once.
    float p0 = p.size() > 0 ? p[0] : 1.0f;
    float p1 = p.size() > 1 ? p[1] : 0.0f;
    float p2 = p.size() > 2 ? p[2] : 0.0f;
    // Steps are sized for 60 frames per second; a time of 0 (or less) takes the target at once
    // instead of dividing by it.
    if (grow) {
        // Within 0.01 of the target, or already above it, the target is taken directly.
        if (s - p0 >= -0.01f || !(p1 > 0)) return p0;
        EnablePlayerProperty(PROPERTY_NEEDUPDATESCALE);
        // Target 1.5 in 500 ms makes 30 steps of about 0.0167.
        return s + (p0 - 1) / (p1 / 1000 * 60);
    }
    if (std::fabs(s - 1) <= 0.01f || !(p2 > 0)) return 1;
    EnablePlayerProperty(PROPERTY_NEEDUPDATESCALE);
    // A negative step: from 1.5 in 1000 ms it takes about 0.0083 off each time, until the scale is
    // within 0.01 of 1.
    return s + (1 - p0) / (p2 / 1000 * 60);
}

// ---- head height ----

void ClientCharacter::StatusSetModelHeight(float target, float time) {
    PATCH_SLOT(kStatusSetModelHeight, target, time);
    // The new course starts from the offset shown now.
    stAddDis = addModelHight();
    // Written only after addModelHight has been read above, since that call works from the old
    // target and times.
    addDis = target;
    startAddTime = Time::time();
    // A time that is zero, negative or not a number becomes 0, and addModelHight then gives the
    // target at once.
    timeCount = time > 0 ? time : 0;
}

float ClientCharacter::addModelHight() {
    PATCH_SLOT_R(float, kaddModelHight);
    // Runs in a straight line between two offsets: from 0 to 2 over a time of 4, it gives 0.5
    // after 1. Reading can change state, as the first read at or past the end closes the course.
    if (timeCount <= 0) return addDis;
    float t = (Time::time() - startAddTime) / timeCount;
    if (!(t < 1)) {
        startAddTime = 0;
        timeCount = 0;
        stAddDis = addDis;
        return addDis;
    }
    // A clock reading before the start holds the starting offset.
    if (t < 0) t = 0;
    return stAddDis + (addDis - stAddDis) * t;
}

Vector3 ClientCharacter::GetHeadPos() {
    PATCH_SLOT_R(Vector3, kGetHeadPos);
    float height = GetModelHight();
    float head = 1.3f * height;  // the head attach point without a model component
    float offset = addModelHight();
    // The raised head point counts only while there is no extra offset: a height of 2 gives 2.6,
    // but with an offset of 0.5 it gives 2 + 0.5 = 2.5.
    float h = head > 0.1f && offset == 0 ? std::max(head, height) : height;
    return {_position.x, _position.y + h + offset, _position.z};
}

Quaternion ClientCharacter::GetQuaternion() {
    PATCH_SLOT_R(Quaternion, kGetQuaternion);
    SceneObject* root = gameobject.get();
    return root ? root->transform()->rotation() : Quaternion::identity();
}

float ClientCharacter::GetTargetDir() {
    PATCH_SLOT_R(float, kGetTargetDir);
    SceneObject* root = gameobject.get();
    if (!root) return 0;
    Vector3 f = root->transform()->forward();
    // Radians from the x axis towards z: facing +z gives about 1.571. The 0 returned without a
    // root object equals facing +x.
    return std::atan2(f.z, f.x);
}
