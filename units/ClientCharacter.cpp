// The unit base: pooled life, per-frame order, identity, property bits, selection, root object,
// name and decorations.
#include "units/ClientCharacter.h"

#include "battle/MoveManager.h"
#include "battle/VGamePlayerMoveCtrl.h"
#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "core/GamePoolManager.h"
#include "core/LuaUnitPayload.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/SceneObject.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/ModelCollider.h"
#include "model_runtime/ModelGhostSystem.h"
#include "net/CharacterManager.h"
#include "units/CActionQueue.h"
#include "units/CSkillPreFireCtrl.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientCharacterTypedProperty.h"
#include "units/PlayerStatusMgr.h"

// OnInit, OnRelease and the frame step call most of these parts without a null test, so they must
// exist once construction ends.
ClientCharacter::ClientCharacter() {
    // Pooled: built once; the per-use fields start at their defaults and are reset as one value
    // by OnInit for every use, the parts made here are kept and emptied.
    m_sMoveCtrl = std::make_unique<Saroq::VGamePlayerMoveCtrl>(this);
    m_MoveMgr = std::make_unique<Saroq::MoveManager>();  // client steering
    m_MoveMgr->SetPartOwner(this);
    m_reportValues = std::make_unique<LuaUnitValues>();
    // ---- statuses and timed actions ----
    statusMgr = std::make_unique<PlayerStatusMgr>(this);
    m_actionQueue = std::make_unique<CActionQueue>();
    m_simulateQueue = std::make_unique<CActionQueue>();
    m_actionQueue->SetPartOwner(this);
    m_simulateQueue->SetPartOwner(this);
    // ---- end of statuses and timed actions ----
    skillPreFireCtrl = std::make_unique<CSkillPreFireCtrl>(this);  // skill pre-fire
    skillPreFireCtrl->SetPartOwner(this);
    _modelghostsystem = std::make_unique<ModelGhostSystem>();
    _modelcollider = std::make_unique<ModelCollider>();
}

// The selection statics are plain pointers and would dangle if they still named this unit.
ClientCharacter::~ClientCharacter() {
    ForgetSelection();
}

SceneObject* ClientCharacter::GetGameObject() const {
    return gameobject.get();
}

ClientCharacter* ClientCharacter::Get() {
    return ClassObjPool<ClientCharacter>::Get();
}

// Compares before clearing, so that one unit going away does not drop another unit's hover or
// selection.
void ClientCharacter::ForgetSelection() {
    if (_hovercharacter == this) _hovercharacter = nullptr;
    if (_selectcharacter == this) _selectcharacter = nullptr;
}

void ClientCharacter::OnInit() {
    PATCH_SLOT(kOnInit);
    // What the last use left in the record's own parts goes first, while the fields still name it
    // (the kind record is a pooled record of its own).
    StopSplashColor();
    DisactivateTypedProperty();
    ClearStatusesAndActions();
    ClearSkillState();
    // A record returned without its destroy chain still holds its request owner id.
    UnRegisterVornManagerID();
    ResetOwnedState();
    // Then every per-use field at once, exactly as a fresh record has it.
    static_cast<ClientCharacterUseState&>(*this) = ClientCharacterUseState{};
    // Relies on ResetOwnedState having cleared gameobject, since InitModelRoot takes no new root
    // while one is set. The root is named from the freshly reset name and id here; InitGameObjName
    // or SetName renames it once the real ones are known.
    InitModelRoot();
    RegisterVornManagerID();
}

// Shared by OnInit and OnRelease, so it has to work on a fresh record as well as a used one. The
// part objects stay and are only emptied; the references to model, root and model component are
// dropped, so anything that still needs them must run before this call.
void ClientCharacter::ResetOwnedState() {
    _vornmanager = nullptr;
    _model = nullptr;
    _information = nullptr;
    gameobject = nullptr;
    m_moveEndCallBack = nullptr;
    m_sMoveCtrl->InitMoveCtrl();
    m_MoveMgr->Clear();  // client steering
    m_vRunStepHitPoint.clear();
    ForgetSelection();
    _playerAttribute.clear();
    _targetposition.clear();
    for (bool& d : m_DecorationShow) d = false;
    effectBoneDyes.clear();
    // Afterimages stop with the use that made them: the next unit of this record starts with
    // none and the generator off, and no collider of the last model is built again.
    _modelghostsystem->Clear();
    _modelghostsystem->_enable = false;
    _modelghostsystem->SetCharacter(nullptr);
    _modelcollider->Reset();
}

// Empties the record for its stay in the pool. It does not reset every per-use field; OnInit does
// that when the record is taken again.
void ClientCharacter::OnRelease() {
    PATCH_SLOT(kOnRelease);
    m_uFollowID = 0;
    m_fAssaultDist = 0;
    // Must come before ResetOwnedState, which forgets the model component.
    if (CVornManager* vm = _vornmanager.get()) vm->OnRelease();
    m_scale = 1;
    DestroyScaleStatusRecorder();
    StopSplashColor();
    ResetOwnedState();
    // Gives the kind record back to its own pool now, so that an idle unit does not hold on to it.
    DisactivateTypedProperty();
    ClearStatusesAndActions();
    ClearSkillState();
    _position = {};
    _lastSetPostion = {};
}

// ---- statuses and timed actions ----

void ClientCharacter::ClearStatusesAndActions() {
    m_actionQueue->Clear();
    m_simulateQueue->Clear();
    statusMgr->Clear();
}

bool ClientCharacter::IsControled() {
    PATCH_SLOT_R(bool, kIsControled);
    return statusMgr->HaveSpecialEffect(uint32_t{eStatus_ForceAttack});
}

// ---- end of statuses and timed actions ----

// ---- per-frame order ----

void ClientCharacter::Init() {
    PATCH_SLOT(kInit);
}

void ClientCharacter::UpdatePre(float deltaTime) {
    PATCH_SLOT(kUpdatePre, deltaTime);
    if (!_init) {
        // Set before the call, so Init is not tried again next frame if it raises.
        _init = true;
        Init();
    }
}

// The fixed entry point of the frame step; unit kinds change the step by overriding OnUpdate.
void ClientCharacter::Update(float deltaTime) {
    PATCH_SLOT(kUpdate, deltaTime);
    OnUpdate(deltaTime);
}

// The order matters: movement and facing settle the logical state first, then the root object
// follows it once, and the script report goes last so that changes marked during this step leave
// in the same batch.
void ClientCharacter::OnUpdate(float deltaTime) {
    PATCH_SLOT(kOnUpdate, deltaTime);
    UpdateScale();
    UpdateHeight(deltaTime);
    UpdateAttackingStatus();
    // True only from a root move in this step until the next step begins.
    _positionupdated = false;
    // Every unit owns its path follower, so clones run this step too: movement, then statuses,
    // the bullet path, facing and the timed actions, as far as the unit has them.
    UpdateMoving();
    statusMgr->OnUpdate();  // statuses and timed actions: expiry
    if (IsBullet()) _updateBulletPath();
    ProcessDir();
    // Position setters mark the change and the root is moved here, once per frame however many
    // writes there were. The mark is cleared even without a root, because InitModelRoot places a
    // new root at the current position itself.
    if (_positionchanged) {
        if (gameobject) {
            MoveRootToPosition();
            _positionupdated = true;
        }
        _positionchanged = false;
    }
    UpdateSwitchIdle();
    UpdateValueChangeToLua();
}

// Follows another unit, ages the afterimages, then handles fading and death. Clones skip the last
// two. DeadProcess is the final call, so nothing here touches the unit after it.
void ClientCharacter::UpdatePost(float deltaTime) {
    PATCH_SLOT(kUpdatePost, deltaTime);
    if (m_uFollowID != 0) {
        ClientCharacter* target = ClientCharacterManager::Instance()->GetClientCharacter(m_uFollowID);
        // A target that is gone or flagged as an error player leaves this unit where it stands,
        // and the follow id is kept for later frames.
        if (target && !target->IsErrorPlayer()) {
            // The ground-plane setter takes only x and z, so the height is copied first. The move
            // is forced because OnUpdate has already done this frame's root move; an unforced one
            // would show a frame late.
            _position.y = target->_position.y;
            SetPosition(target->_position.x, target->_position.z, true);
            SetDir(target->_dir.x, target->_dir.z, true);
        }
    }
    _modelghostsystem->Update();
    if (!HasPlayerProperty(PROPERTY_CLONE_PLAYER)) {
        UpdateTransparent();
        DeadProcess();
    }
}

void ClientCharacter::UpdateStopCallBack() {
    PATCH_SLOT(kUpdateStopCallBack);
    StopSplashColor();
}

bool ClientCharacter::CanRemove() {
    PATCH_SLOT_R(bool, kCanRemove);
    return true;
}

// ---- static selection ----

void ClientCharacter::OnHover(bool _hover) {
    PATCH_SLOT(kOnHover, _hover);
    if (_hover) _hovercharacter = this;
    SceneObject* model = _model.get();
    // The static is set before this test, so a unit whose model has not arrived still counts as
    // hovered and only misses the outline.
    if (!model) return;
    const float width = _hover ? 200.0f : 50.0f;
    const Color color = _hover ? Color(1, 0, 0, 1) : Color(0, 0, 0, 1);
    for (SkinnedMeshRenderer* r : model->getAllInChildren<SkinnedMeshRenderer>(true)) {
        if (Material* m = r->material()) {
            m->setFloat("_Outline_Width", width);
            m->setColor("_Outline_Color", color);
        }
    }
}

void ClientCharacter::OnSelect(bool _select) {
    PATCH_SLOT(kOnSelect, _select);
    if (!_select) return;
    // The old unit hears of its deselection while the static still names it. Passing false never
    // clears the static; a new selection or ForgetSelection does.
    if (_selectcharacter && _selectcharacter != this) _selectcharacter->OnSelect(false);
    _selectcharacter = this;
}

// ---- model root, name, decorations ----

void ClientCharacter::InitTemplateData() {
    PATCH_SLOT(kInitTemplateData);
}

SceneObject* ClientCharacter::GetParentObj() {
    PATCH_SLOT_R(SceneObject*, kGetParentObj);
    return ClientCharacterManager::Instance()->CharactorRoot();
}

void ClientCharacter::SetLayerAll(SceneObject* obj, int layer) {
    if (!obj || layer < 0) return;
    obj->setLayer(layer);
    Transform* t = obj->transform();
    // Recurses through the whole subtree, since setting a layer on one object is not relied on to
    // reach its children.
    for (size_t i = 0; i < t->childCount(); ++i) SetLayerAll(t->child(i)->sceneObject(), layer);
}

bool ClientCharacter::InitModelRoot() {
    PATCH_SLOT_R(bool, kInitModelRoot);
    if (gameobject) return false;
    // Name "Hero" with id 7 gives "Hero_7".
    SceneObject* root = GamePoolManager::Instance()->GetTempObj(_name + "_" + std::to_string(_id));
    gameobject = root;
    SetLayerAll(root, ClientCharacterManager::GetRenderLayer());
    if (SceneObject* parent = GetParentObj()) root->transform()->setParent(parent->transform());
    // Position and scale are set after the parent, so that attaching the root cannot shift them.
    MoveRootToPosition();
    root->transform()->setLocalScale(Vector3::one());
    isDestroyed = false;
    return true;
}

void ClientCharacter::InitGameObjName() {
    PATCH_SLOT(kInitGameObjName);
    if (SceneObject* root = gameobject.get()) root->setName(_name + "_" + std::to_string(_id));
}

void ClientCharacter::SetName(const std::string& name) {
    PATCH_SLOT(kSetName, name);
    // Compared before the assignment. Only a real change is reported to the scripts, but the root
    // is renamed on every call because the profession or id in its name may have changed: "Hero",
    // 101 and 7 give "Hero_101_7".
    bool changed = name != _name;
    _name = name;
    if (changed) SendValueChangeToLua(ePlayerValuetType::SetName);
    if (SceneObject* root = gameobject.get())
        root->setName(_name + "_" + std::to_string(m_uProfession) + "_" + std::to_string(_id));
}

void ClientCharacter::Show(bool _show) {
    PATCH_SLOT(kShow, _show);
    SceneObject* root = gameobject.get();
    if (!root) return;
    Transform* t = root->transform();
    for (size_t i = 0; i < t->childCount(); ++i) {
        SceneObject* child = t->child(i)->sceneObject();
        // Only the first direct child named "Model" is switched. The root and its other children
        // stay as they are.
        if (child->name() == "Model") {
            child->setActive(_show);
            return;
        }
    }
}

void ClientCharacter::CharacterSetDecorationShow(uint16_t uDecoration) {
    PATCH_SLOT(kCharacterSetDecorationShowMask, uDecoration);
    // The mask replaces all sixteen flags: 5 is binary 101, so flags 0 and 2 turn on and the
    // others turn off.
    for (int i = 0; i < 16; ++i) m_DecorationShow[i] = ((uDecoration >> i) & 1) != 0;
}

void ClientCharacter::CharacterSetDecorationShow(int uIndex, bool bShow) {
    PATCH_SLOT(kCharacterSetDecorationShow, uIndex, bShow);
    if (uIndex >= 0 && uIndex < 16) m_DecorationShow[uIndex] = bShow;
}

void ClientCharacter::SetDecorationView(int uIndex, bool bShow) {
    PATCH_SLOT(kSetDecorationView, uIndex, bShow);
    CharacterSetDecorationShow(uIndex, bShow);
}

void ClientCharacter::SetAllDecorationView(bool bShow) {
    PATCH_SLOT(kSetAllDecorationView, bShow);
}

// ---- identity ----

bool ClientCharacter::IsRole() {
    PATCH_SLOT_R(bool, kIsRole);
    ClientCharacter* role = ClientCharacterManager::Instance()->GetMainRole();
    // Compares ids rather than pointers, so another record carrying the main role's id also
    // counts.
    return role && role->_id == _id;
}

bool ClientCharacter::IsGoSwitch() {
    PATCH_SLOT_R(bool, kIsGoSwitch);
    return IsPlayer() && !IsAIPlayer() && IsRole() && CharacterManager::Instance()->GetGoSwitch();
}

// ---- plain state and reporting setters ----

void ClientCharacter::SetPlayerSide(uint16_t side) {
    PATCH_SLOT(kSetPlayerSide, side);
    _side = side;
    // Reported even when the side is the same, unlike the monster type and master id setters,
    // which return early on an equal value.
    SendValueChangeToLua(ePlayerValuetType::SetSide);
}

void ClientCharacter::SetPlayerViewSight(float length) {
    PATCH_SLOT(kSetPlayerViewSight, length);
    _viewlength = length;
}

float ClientCharacter::GetViewLength() {
    PATCH_SLOT_R(float, kGetViewLength);
    // The stored length is left alone, so it applies again once the dead flag is cleared.
    return __dead ? 0.0f : _viewlength;
}

void ClientCharacter::SetMonsterType(MonsterType value) {
    PATCH_SLOT(kSetMonsterType, value);
    if (_monsterType == value) return;
    _monsterType = value;
    SendValueChangeToLua(ePlayerValuetType::SetMonsterType);
}

void ClientCharacter::SetMasterID(uint32_t value) {
    PATCH_SLOT(kSetMasterID, value);
    if (m_uMasterID == value) return;
    m_uMasterID = value;
    SendValueChangeToLua(ePlayerValuetType::SetMasterID);
}

void ClientCharacter::UpdateHeroExpBar(int nValue) {
    PATCH_SLOT(kUpdateHeroExpBar, nValue);
}

void ClientCharacter::UpdateBatHeroLv(int nValue) {
    PATCH_SLOT(kUpdateBatHeroLv, nValue);
    m_ucLevel = nValue;
    SendValueChangeToLua(ePlayerValuetType::SetHeroLevel);
}

// Only a different id asks for a model change, but the template data is read again every time. The
// id must be stored before InitTemplateData, because overrides such as the bullet's look up their
// row by it.
void ClientCharacter::SetPlayerProfession(uint32_t id) {
    PATCH_SLOT(kSetPlayerProfession, id);
    if (id != m_uProfession) m_bNeedChangeModel = true;
    m_uProfession = id;
    InitTemplateData();
    lastActionName.clear();
    SendValueChangeToLua(ePlayerValuetType::SetProfession);
}

void ClientCharacter::SetAppearance(uint32_t val) {
    PATCH_SLOT(kSetAppearance, val);
    if (val == m_uAppearance) return;
    // Set here as well, because with profession 0 the call below would see no difference and would
    // not ask for the new model.
    m_bNeedChangeModel = true;
    uint32_t profession = m_uProfession;
    m_uProfession = 0;
    // Stored before SetPlayerProfession so that template loading already sees the new skin.
    m_uAppearance = val;
    // With the profession cleared, the template data of the new skin is read again.
    SetPlayerProfession(profession);
    SendValueChangeToLua(ePlayerValuetType::SetAppearance);
}

uint32_t ClientCharacter::GetAppearance() {
    PATCH_SLOT_R(uint32_t, kGetAppearance);
    // With a divisor of 1000, the word 2003 gives skin 3. The zero test also avoids a division by
    // zero.
    return SECONDSKININDEX == 0 ? m_uAppearance : m_uAppearance % SECONDSKININDEX;
}

void ClientCharacter::UpdateHp(uint32_t _hp, uint32_t _maxhp) {
    PATCH_SLOT(kUpdateHp, _hp, _maxhp);
    hp = _hp;
    maxhp = _maxhp;
}

// ---- property bits ----

bool ClientCharacter::HasPlayerProperty(uint32_t p) {
    PATCH_SLOT_R(bool, kHasPlayerProperty, p);
    return (_PlayerProperty & p) != 0;
}

// The bit is set before the follow-up calls so that they see the new state. Every call is
// reported, even when the bit was already on.
void ClientCharacter::EnablePlayerProperty(uint32_t p) {
    PATCH_SLOT(kEnablePlayerProperty, p);
    _PlayerProperty |= p;
    // An exact comparison, so a mask combining either bit with others changes the bits without
    // refreshing the layer; pass these two one at a time.
    if (p == PROPERTY_DISABLEMODEL || p == PROPERTY_HIDE) ChangeModelRenderLayer(false);
    if (HasPlayerProperty(PROPERTY_INGRASS | PROPERTY_SELECTED)) SetRimLightColor(true, false);
    SendValueChangeToLua(ePlayerValuetType::SetPlayerProperty);
}

void ClientCharacter::DisablePlayerProperty(uint32_t p) {
    PATCH_SLOT(kDisablePlayerProperty, p);
    _PlayerProperty &= ~p;
    if (p == PROPERTY_DISABLEMODEL || p == PROPERTY_HIDE) ChangeModelRenderLayer(false);
    // Tests both bits after the clear: a unit leaving the grass while still selected keeps its rim
    // light, which goes off only when neither bit remains.
    if (!HasPlayerProperty(PROPERTY_INGRASS | PROPERTY_SELECTED)) SetRimLightColor(false, false);
    SendValueChangeToLua(ePlayerValuetType::SetPlayerProperty);
}

void ClientCharacter::TogglePlayerProperty(uint32_t p, bool open) {
    PATCH_SLOT(kTogglePlayerProperty, p, open);
    if (open)
        EnablePlayerProperty(p);
    else
        DisablePlayerProperty(p);
}

// For bullets the row decides and uSelected is ignored: with nApertureSide 0,
// PROPERTY_ADDSIDEMARKER is cleared even when uSelected is 1. Other bits do nothing for bullets,
// and neither does a missing row.
void ClientCharacter::TogglePlayerFlag(uint32_t p, uint32_t uSelected) {
    PATCH_SLOT(kTogglePlayerFlag, p, uSelected);
    if (IsBullet()) {
        const BulletData* row = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicBullet_BulletData(
            static_cast<int>(m_uProfession));
        if (!row) return;
        if (p == PROPERTY_ADDSIDEMARKER)
            TogglePlayerProperty(PROPERTY_ADDSIDEMARKER, row->nApertureSide != 0);
        else if (p == PROPERTY_ISVIEWIGNORESHELTER)
            TogglePlayerProperty(PROPERTY_ISVIEWIGNORESHELTER, row->nIgnoreShelter != 0);
        return;
    }
    switch (p) {
        case PROPERTY_ISVIEWIGNORESHELTER:
            // Only ever switched on for these units, whatever uSelected says.
            EnablePlayerProperty(PROPERTY_ISVIEWIGNORESHELTER);
            break;
        case PROPERTY_ADDSIDEMARKER:
        case PROPERTY_NEEDUPDATEDIR:
        case PROPERTY_SELECTED:
        case PROPERTY_BEATTACKING:
        case PROPERTY_SHADOWMASK:
        case PROPERTY_FROST:
            // These bits follow uSelected; bits not listed here are ignored.
            TogglePlayerProperty(p, uSelected != 0);
            break;
        default:
            break;
    }
}

int32_t ClientCharacter::IsPlayerDead() {
    PATCH_SLOT_R(int32_t, kIsPlayerDead);
    // Reads the property bit, not the dead flag that IsDead answers.
    return HasPlayerProperty(PROPERTY_DEAD) ? 1 : 0;
}

// ---- kind record ----

void ClientCharacter::ActivateTypedProperty() {
    PATCH_SLOT(kActivateTypedProperty);
    if (m_pTypedProperty) return;
    // The kind bits must be set before this call. A unit with both bits gets the bullet record,
    // and a unit with neither stays without one.
    if (IsBullet())
        m_pTypedProperty = ClassObjPool<sBulletProperty>::Get();
    else if (IsMonster())
        m_pTypedProperty = ClassObjPool<sMonsterProperty>::Get();
}

void ClientCharacter::DisactivateTypedProperty() {
    PATCH_SLOT(kDisactivateTypedProperty);
    if (!m_pTypedProperty) return;
    BaseProperty* record = m_pTypedProperty;
    // Cleared before the release, so code run by it finds no record here and a second call does
    // nothing. OnRelease and the next OnInit can therefore both call this.
    m_pTypedProperty = nullptr;
    record->Release();
}

void ClientCharacter::SetPlayerTypedProperty(uint32_t uMasterID, uint16_t uStatusID) {
    PATCH_SLOT(kSetPlayerTypedProperty, uMasterID, uStatusID);
    SetMasterID(uMasterID);
    if (!IsBullet()) return;
    const BulletData* row = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicBullet_BulletData(
        static_cast<int>(m_uProfession));
    // Needs ActivateTypedProperty to have run; without a bullet record the cast gives null, while
    // the master id and the target rule below still apply.
    if (auto* bullet = dynamic_cast<sBulletProperty*>(m_pTypedProperty)) {
        // This is the unit's own id, not the id of its table row.
        bullet->uBulletID = _id;
        // A missing row or a negative time becomes 0; converted directly, -1 would turn into
        // 4294967295.
        bullet->uDeadTimes = row && row->nDeadTimes > 0 ? static_cast<uint32_t>(row->nDeadTimes) : 0;
        bullet->uMasterID = uMasterID;
        bullet->uStatusID = uStatusID;
    }
    // Only an explicit 0 in the row removes the bit; without a row it stays as it was.
    if (row && row->nCanBecomeTar == 0) DisablePlayerProperty(PROPERTY_CANBECOMETARGET);
}
