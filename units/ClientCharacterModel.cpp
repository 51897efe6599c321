// The unit's model: the load through the engine-object pool while the unit is in view, the
// attachment of the clone that arrives, the model component's readiness, the birth action and the
// swap when the profession or skin changes.
#include "battle/BattleManager.h"
#include "core/GamePoolManager.h"
#include "engine/Collider.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "lua/LuaCallable.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/CVornManagerHelper.h"
#include "units/ClientCharacter.h"
#include "units/UnitRef.h"

// Null while no model is attached, and also when the attached one carries no such component.
CVornManager* ClientCharacter::GetVornManager() const {
    return _vornmanager.get();
}

SceneObject* ClientCharacter::GetModelObject() const {
    return _model.get();
}

// Does nothing out of view. IsInitModel turns true only once a clone is attached, so a call made
// while a load is pending takes the first branch again and StartLoadModle replaces the pending
// request.
void ClientCharacter::OnInitModel() {
    PATCH_SLOT(kOnInitModel);
    if (!m_bIsInView) return;
    lastActionName.clear();
    if (!IsInitModel) {
        InitModelRoot();
        // GetRayCastCharacter reads the unit id from behind the last underscore, so the id must
        // stay at the end: "Bob_192_1024" gives 1024, even if the name itself contains
        // underscores.
        if (SceneObject* root = gameobject.get())
            root->setName(_name + "_" + std::to_string(m_uProfession) + "_" + std::to_string(_id));
        if (!m_strModelPath.empty()) {
            curModelPath = m_strModelPath;
            StartLoadModle(curModelPath);
        }
        // The path just requested is already the current one, so no swap is owed.
        m_bNeedChangeModel = false;
    } else if (m_bNeedChangeModel) {
        ChangeModel();
    }
}

void ClientCharacter::StartLoadModle(const std::string& filePath) {
    PATCH_SLOT(kStartLoadModle, filePath);
    GamePoolManager* pools = GamePoolManager::Instance();
    // A unit has at most one load pending; the older callback is withdrawn so that a late clone
    // cannot replace the newer model.
    if (m_loadAssetID != 0) {
        pools->UnRegisterLoadCallBack(m_loadAssetID);
        m_loadAssetID = 0;
    }
    // The clone may arrive after the unit went back to its pool: it then goes back to its own.
    const uint32_t id = pools->GetBattlePoolItem(filePath, [ref = UnitRef(this)](SceneObject* obj) {
        if (ClientCharacter* unit = ref.get())
            unit->LoadModelCallBack(obj);
        else if (obj)
            GamePoolManager::Instance()->DespawnBattlePoolItem(obj);
    });
    // A load that was answered inside the request (a failed one too) leaves nothing pending: its id
    // may already name another unit's load.
    m_loadAssetID = pools->dic_CallBack.count(id) != 0 ? id : 0;
}

void ClientCharacter::LoadModelCallBack(SceneObject* modelObj) {
    PATCH_SLOT(kLoadModelCallBack, modelObj);
    // Cleared before the clone is attached: the request has been answered, and a load started from
    // within the steps below must not unregister its id.
    m_loadAssetID = 0;
    LoadModelFinish(modelObj);
    PostInitModel();
}

// A failed load or a lost root leaves IsInitModel false, so a later OnInitModel asks again. The
// clone is stored before that check, which lets ReturnModelToPool give it back even when it could
// not be attached.
void ClientCharacter::LoadModelFinish(SceneObject* modelObj) {
    PATCH_SLOT(kLoadModelFinish, modelObj);
    _model = modelObj;
    SceneObject* root = gameobject.get();
    if (!modelObj || !root) return;
    IsInitModel = true;
    // Kept inactive until it is placed and its component prepared, so the half-built state is not
    // shown.
    modelObj->setActive(false);
    Transform* t = modelObj->transform();
    t->setParent(root->transform(), false);
    // A pooled clone can still carry the local transform of its last use, so it is reset under the
    // new root.
    t->setLocalEulerAngles(Vector3::zero());
    t->setLocalPosition(Vector3::zero());
    t->setLocalScale(Vector3::one());
    SetLayerAll(modelObj, root->layer());

    CVornManager* vm = modelObj->get<CVornManager>();
    // The component sits either on the clone itself or on its first child.
    if (!vm && t->childCount() > 0) vm = t->child(0)->sceneObject()->get<CVornManager>();
    _vornmanager = vm;
    if (vm) {
        if (m_replaceModel) vm->SetReplaceAnimation();
        vm->InitDynamicBonesStatusInfo(this);
        vm->InitModelRotation(t);
        vm->ResetMatEffect();
        // The callback holds a UnitRef because the animations may finish loading after the unit is
        // gone.
        vm->SetLoadFinish([ref = UnitRef(this)](SceneObject* ar) {
            if (ClientCharacter* unit = ref.get()) unit->OnAnimationInitCallback(ar);
        });
    }
    modelObj->setActive(true);
    InitModleBindParticleSystem();
    InitModelMaterial();
    ReloadMotion();
    _boxcollider = modelObj->get<BoxCollider>();
}

// Puts back onto the new clone what the unit itself remembers: its decorations and its rim light.
void ClientCharacter::PostInitModel() {
    PATCH_SLOT(kPostInitModel);
    if (IsPlayer())
        for (int i = 0; i < 16; ++i) SetDecorationView(i, m_DecorationShow[i]);
    SetRimLightColor(HasPlayerProperty(PROPERTY_INGRASS | PROPERTY_SELECTED), true);
}

// Picks the attack rule from the clips the model really has. The loop pair is tested first;
// otherwise attack_01 and attack_02 without attack_03 give Random12, and with it Random123.
// Without the component the rule stays None.
void ClientCharacter::OnAnimationInitCallback(SceneObject* ar) {
    PATCH_SLOT(kOnAnimationInitCallback, ar);
    SetDefaultAnimate(m_strIdleAction);
    m_uAttComAnimRule = AttComAnimRule::None;
    if (CVornManager* vm = _vornmanager.get()) {
        if (vm->IsValidAnimate("attack_loop03") && vm->IsValidAnimate("attack_loop02"))
            m_uAttComAnimRule = AttComAnimRule::AttComAnimRule_Loop23;
        else if (vm->IsValidAnimate("attack_01") && vm->IsValidAnimate("attack_02"))
            m_uAttComAnimRule = vm->IsValidAnimate("attack_03") ? AttComAnimRule::AttComAnimRule_Random123
                                                                : AttComAnimRule::AttComAnimRule_Random12;
        else
            m_uAttComAnimRule = AttComAnimRule::AttComAnimRule_Random1;
    }
    PushAnimationQueue();
    InitBoneDyeRender();
}

void ClientCharacter::ReloadMotion() {
    PATCH_SLOT(kReloadMotion);
    if (!HasPlayerProperty(PROPERTY_BORN)) return;
    // Cleared before playing, so a later model swap does not repeat the birth action.
    DisablePlayerProperty(PROPERTY_BORN);
    PlayBornOrIdle();
}

// Outside a game it returns with m_bNeedChangeModel still set, so a later OnInitModel can make the
// swap.
void ClientCharacter::ChangeModel() {
    PATCH_SLOT(kChangeModel);
    if (!Saroq::BattleManager::IsInGame) return;
    m_bNeedChangeModel = false;
    if (_model) {
        // The dye is reset while the clone is still attached, before the pool can hand it to
        // another unit.
        ChangeBoneDyeColor(0);
        ReturnModelToPool();
        curModelPath.clear();
    }
    // Stays false until the new clone is attached; with an empty path the unit is left without a
    // model.
    IsInitModel = false;
    curModelPath = m_strModelPath;
    if (!curModelPath.empty()) StartLoadModle(curModelPath);
}

void ClientCharacter::RegisterVornManagerID() {
    PATCH_SLOT(kRegisterVornManagerID);
    m_nVornManagerID = CVornManagerHelper::Instance()->RegisterAnimationQueue();
}

// An id of 0 means not registered, which makes a second call harmless.
void ClientCharacter::UnRegisterVornManagerID() {
    PATCH_SLOT(kUnRegisterVornManagerID);
    if (m_nVornManagerID == 0) return;
    CVornManagerHelper::Instance()->UnRegisterAnimationQueue(m_nVornManagerID);
    m_nVornManagerID = 0;
}

void ClientCharacter::InitModleBindParticleSystem() {
    PATCH_SLOT(kInitModleBindParticleSystem);
}

// Data-built models have y and z exchanged. With size (1, 2, 3) and scale 2, fromData gives height
// 6 and width 4, otherwise height 4 and width 2. The centre is stored unscaled.
void ClientCharacter::SetSizeFromModelBox(const Vector3& boxCenter, const Vector3& boxSize, bool fromData) {
    float height, width;
    if (fromData) {
        height = boxSize.z;
        width = boxSize.y;
        centerPos = Vector3(boxCenter.x, boxCenter.z, boxCenter.y);
    } else {
        height = boxSize.y;
        width = boxSize.x;
        centerPos = boxCenter;
    }
    SetModelHight(height * _modelscale);
    SetModelWight(width * _modelscale);
}

// Without a model or a box collider the earlier size stays in force.
void ClientCharacter::ApplyModelBoxRule() {
    SceneObject* model = _model.get();
    BoxCollider* box = model ? model->get<BoxCollider>() : nullptr;
    if (!box) return;
    _boxcollider = box;
    CVornManager* vm = _vornmanager.get();
    SetSizeFromModelBox(box->center(), box->size(), vm && vm->_ResourceType == CVornManager::FROMDATA);
}

// Leaves IsInitModel and a pending load alone; ChangeModel resets the flag itself, and
// StartLoadModle withdraws the load.
void ClientCharacter::ReturnModelToPool() {
    // The model component forgets this unit and its requests before another unit takes the clone.
    if (CVornManager* vm = _vornmanager.get()) vm->OnRelease();
    _vornmanager = nullptr;
    _boxcollider = nullptr;
    if (SceneObject* model = _model.get()) GamePoolManager::Instance()->DespawnBattlePoolItem(model);
    _model = nullptr;
}
