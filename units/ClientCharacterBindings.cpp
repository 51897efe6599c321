// The script binding of the unit base class: the operations and the fields the scripts read.
#include "units/ClientCharacterBindings.h"

#include <string>
#include <vector>

#include "engine/SceneObject.h"
#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "model_runtime/ModelCollider.h"
#include "model_runtime/ModelGhostColliderBindings.h"
#include "model_runtime/ModelGhostSystem.h"
#include "units/ClientCharacter.h"

namespace ClientCharacterBindings {

namespace {

using U = ClientCharacter;

// Adds the unit's pool, update, selection, naming, decoration and type entries. Like the other
// helpers here it gets the class object by reference and extends it, so what it adds ends up on
// the same script class as theirs. The strings are the names scripts call: a C++ member can be
// renamed by changing its pointer alone, but changing a string breaks the scripts that use it,
// which is also why odd spellings have to stay.
void BindOperations(LuaClass<U>& c) {
    // CharacterSetDecorationShow takes either an index with a flag or a single mask. The mask is
    // cast to 16 bits, so higher bits are lost and 65537 acts as 1, unlike the clamp in
    // SetAttribute. GetDecorationShows copies sixteen flags into a vector: the array behind the
    // pointer must hold at least that many, and a script that edits the result does not change the
    // unit.
    c.Static("Get", &U::Get)
        .Method("Release", [](U& u) { u.Release(); })
        .Method("UpdatePre", &U::UpdatePre)
        .Method("Update", &U::Update)
        .Method("UpdatePost", &U::UpdatePost)
        .Method("UpdateStopCallBack", &U::UpdateStopCallBack)
        .Method("CanRemove", &U::CanRemove)
        .Method("OnHover", &U::OnHover)
        .Method("OnSelect", &U::OnSelect)
        .Static("GetHoverCharacter", &U::GetHoverCharacter)
        .Static("GetSelectCharacter", &U::GetSelectCharacter)
        .Method("InitModelRoot", &U::InitModelRoot)
        .Method("InitGameObjName", &U::InitGameObjName)
        .Method("SetName", &U::SetName)
        .Method("GetName", &U::GetName)
        .Method("Show", &U::Show)
        .Method("SetModelPath", &U::SetModelPath)
        .Method("GetModelPath", &U::GetModelPath)
        .Method("GetAttComAnimRule", &U::GetAttComAnimRule)
        .Method("GetGameObject", &U::GetGameObject)
        .Method(
            "CharacterSetDecorationShow",
            LuaOverloads([](U& u, int i, bool show) { u.CharacterSetDecorationShow(i, show); },
                         [](U& u, int mask) { u.CharacterSetDecorationShow(static_cast<uint16_t>(mask)); }))
        .Method("SetDecorationView", &U::SetDecorationView)
        .Method("SetAllDecorationView", &U::SetAllDecorationView)
        .Method("GetDecorationShows",
                [](U& u) { return std::vector<bool>(u.GetDecorationShows(), u.GetDecorationShows() + 16); })
        .Method("GetCharType", &U::GetCharType)
        .Method("SetCharType", &U::SetCharType)
        .Method("IsNpc", &U::IsNpc)
        .Method("IsBullet", &U::IsBullet)
        .Method("IsMonster", &U::IsMonster)
        .Method("IsPlayer", &U::IsPlayer)
        .Method("IsPet", &U::IsPet)
        .Method("IsSummonMonster", &U::IsSummonMonster)
        .Method("IsAIPlayer", &U::IsAIPlayer)
        .Method("IsTower", &U::IsTower)
        .Method("IsRole", &U::IsRole)
        .Method("IsOB", &U::IsOB)
        .Method("IsDuplicatePlayer", &U::IsDuplicatePlayer)
        .Method("IsErrorPlayer", &U::IsErrorPlayer)
        .Method("NotTarget", &U::NotTarget)
        .Method("IsGoSwitch", &U::IsGoSwitch);
}

// Adds side, sight, profession, level, health, flags, attack and property entries. Most are plain
// member pointers, which works only while the C++ name has a single overload; once a second one is
// added, the pointer becomes ambiguous and a lambda has to choose, as it does for fAttackRange.
void BindState(LuaClass<U>& c) {
    // The monsterType property reads the field directly but writes through SetMonsterType, so an
    // assignment in a script runs the same code as the method call. fAttackRange is one C++ name
    // for both reading and writing: the lambda without a value reads, the one with a float writes.
    // SetSecondSkinIndex is static and belongs to the class, not to one unit.
    c.Method("GetSide", &U::GetSide)
        .Method("SetPlayerSide", &U::SetPlayerSide)
        .Method("SetPlayerViewSight", &U::SetPlayerViewSight)
        .Method("GetViewLength", &U::GetViewLength)
        .Method("SetViewBlock", &U::SetViewBlock)
        .Method("GetViewBlock", &U::GetViewBlock)
        .Method("SetPlayerVirtualVisibleLen", &U::SetPlayerVirtualVisibleLen)
        .Property("monsterType", &U::monsterType, &U::SetMonsterType)
        .Method("SetMonsterType", &U::SetMonsterType)
        .Method("GetMonsterType", &U::GetMonsterType)
        .Method("GetProfession", &U::GetProfession)
        .Method("GetPlayerProfession", &U::GetPlayerProfession)
        .Method("SetPlayerProfession", &U::SetPlayerProfession)
        .Method("SetAppearance", &U::SetAppearance)
        .Method("GetAppearance", &U::GetAppearance)
        .Static("SetSecondSkinIndex", &U::SetSecondSkinIndex)
        .Method("GetMasterID", &U::GetMasterID)
        .Method("SetMasterID", &U::SetMasterID)
        .Method("GetHeroLevel", &U::GetHeroLevel)
        .Method("UpdateHeroExpBar", &U::UpdateHeroExpBar)
        .Method("UpdateBatHeroLv", &U::UpdateBatHeroLv)
        .Method("GetHp", &U::GetHp)
        .Method("GetHpMax", &U::GetHpMax)
        .Method("UpdateHp", &U::UpdateHp)
        .Method("SetStickControl", &U::SetStickControl)
        .Method("GetStickControl", &U::GetStickControl)
        .Method("setHeroOperation", &U::setHeroOperation)
        .Method("getHeroOperation", &U::getHeroOperation)
        .Method("SetFlags", &U::SetFlags)
        .Method("SetFlagsBeforeUpdate", &U::SetFlagsBeforeUpdate)
        .Method("GetFlags", &U::GetFlags)
        .Method("HasFlag", &U::HasFlag)
        .Method("GetCommonAttackSkillID", &U::GetCommonAttackSkillID)
        .Method("SetAttackSpeed", &U::SetAttackSpeed)
        .Method("GetAttackSpeed", &U::GetAttackSpeed)
        .Method("SetBaseAttackSpeed", &U::SetBaseAttackSpeed)
        .Method("GetBaseAttackSpeed", &U::GetBaseAttackSpeed)
        .Property(
            "fAttackRange", [](U& u) { return u.fAttackRange(); }, [](U& u, float v) { u.fAttackRange(v); })
        .Method("InitMoveData", &U::InitMoveData)
        .Method("InitCharacterAttribute", &U::InitCharacterAttribute)
        .Method("SetCurrentSkillID", &U::SetCurrentSkillID)
        .Method("HasPlayerProperty", &U::HasPlayerProperty)
        .Method("EnablePlayerProperty", &U::EnablePlayerProperty)
        .Method("DisablePlayerProperty", &U::DisablePlayerProperty)
        .Method("TogglePlayerProperty", [](U& u, uint32_t p, bool open) { u.TogglePlayerProperty(p, open); })
        .Method("TogglePlayerFlag", &U::TogglePlayerFlag)
        .Method("IsPlayerDead", &U::IsPlayerDead)
        .Method("GetPlayerProperty", &U::GetPlayerProperty)
        .Method("UpdateValueChangeToLua", &U::UpdateValueChangeToLua)
        .Method("GetLuaParam", &U::GetLuaParam);
}

// Adds position, path, collision and direction entries. GetPosition and GetDir go through lambdas
// with a deduced return type, which drops a reference, so what they hand on is a value and not a
// view into the unit.
void BindPlace(LuaClass<U>& c) {
    // SetPosition has two forms with one argument and two with three, so the argument types have
    // to tell them apart, not just the count. A script must pass a real boolean for force: (1, 2,
    // true) means x, z and force, while (1, 2, 3) means x, y and z. The forms of SetDir differ in
    // count alone, with two, three or four arguments.
    c.Method("SetPosition",
             LuaOverloads([](U& u, float y) { u.SetPosition(y); },
                          [](U& u, float x, float z, bool force) { u.SetPosition(x, z, force); },
                          [](U& u, float x, float y, float z) { u.SetPosition(x, y, z); },
                          [](U& u, const Vector3& p) { u.SetPosition(p); }))
        .Method("GetPosition", [](U& u) { return u.GetPosition(); })
        .Method("GetPositionX", &U::GetPositionX)
        .Method("GetPositionZ", &U::GetPositionZ)
        .Method("GetPos", &U::GetPos)
        .Method("ClearTargetPosition", &U::ClearTargetPosition)
        .Method("PushTargetPosition", &U::PushTargetPosition)
        .Method("GetTargetPositionCount", &U::GetTargetPositionCount)
        .Method("SetFollowCharacterID", &U::SetFollowCharacterID)
        .Method("UpdateCollideCollectTarID", &U::UpdateCollideCollectTarID)
        .Method("AddCollideCollectTarID", &U::AddCollideCollectTarID)
        .Method("SubCollideCollectTarID", &U::SubCollideCollectTarID)
        .Method("IsHasCollectTarID", &U::IsHasCollectTarID)
        .Method("setIsIgnoreBlock", &U::setIsIgnoreBlock)
        .Method("getIsIgnoreBlock", &U::getIsIgnoreBlock)
        .Method("IsNearBorder", &U::IsNearBorder)
        .Method("SetDir",
                LuaOverloads([](U& u, float x, float z) { u.SetDir(x, z); },
                             [](U& u, float x, float z, bool now) { u.SetDir(x, z, now); },
                             [](U& u, float x, float z, bool now, bool rev) { u.SetDir(x, z, now, rev); }))
        .Method("SetServerDir",
                [](U& u, int x, int y, bool now, bool rev) {
                    // Each component is cut to a signed byte, so scripts must stay within -128 to
                    // 127; 200 would arrive as -56.
                    u.SetServerDir(static_cast<int8_t>(x), static_cast<int8_t>(y), now, rev);
                })
        .Method("SetTargetDir", &U::SetTargetDir)
        .Method("SetDisableChangeDir", &U::SetDisableChangeDir)
        .Method("UpdateDir", &U::UpdateDir)
        .Method("ProcessDir", &U::ProcessDir)
        .Method("TurnToPoint", LuaOverloads([](U& u, float x, float y) { u.TurnToPoint(x, y); },
                                            [](U& u, float x, float y, float a, bool direct, bool rotation) {
                                                // The long form passes all five values on, while the
                                                // short one leaves the last three to the C++ side.
                                                // There is no form in between, so a script that
                                                // gives an angle has to give both flags as well.
                                                u.TurnToPoint(x, y, a, direct, rotation);
                                            }))
        .Method("BeginLimitedRotation", &U::BeginLimitedRotation)
        .Method("EndLimitedRotation", &U::EndLimitedRotation)
        .Method("GetDir", [](U& u) { return u.GetDir(); })
        .Method("GetDirAngle", &U::GetDirAngle)
        .Method("SetIsMoveDirControlModelDir", &U::SetIsMoveDirControlModelDir)
        .Method("GetIsMoveDirControlModelDir", &U::GetIsMoveDirControlModelDir)
        .Method("SetDirection", &U::SetDirection)
        .Method("InstantMove", &U::InstantMove)
        .Method("GetDirection", &U::GetDirection);
}

// Adds attributes, material looks, colliders, afterimages, visibility, size and attach points.
// Scripts that set looks share state with the unit's own updates: a value given to SetTransparent
// is replaced when UpdateTransparent next runs on a living unit that is not a bullet, so a lasting
// alpha belongs in SetPlayerAlphaMax, which that update starts from.
void BindLooks(LuaClass<U>& c) {
    // Properties with one function have a getter and no setter, so scripts can use the ghost
    // system and the collider but not replace them. Reading addModelHight looks like a field
    // access but runs the method, which closes a finished height course. IsInView is written
    // through SetIsInView. GetPowerTypeMax is static, as it depends only on the type passed in.
    c.Method("SetAttribute", [](U& u, int32_t type, float v) { u.SetAttribute(type, v); })
        .Method("GetAttribute", [](U& u, int32_t type) { return u.GetAttribute(type); })
        .Static("GetPowerTypeMax", &U::GetPowerTypeMax)
        .Method("SetBeAttacking", &U::SetBeAttacking)
        .Method("StopSplashColor", &U::StopSplashColor)
        .Method("SetTransparent", &U::SetTransparent)
        .Method("GetTransparent", &U::GetTransparent)
        .Method("SetPlayerAlphaMax", &U::SetPlayerAlphaMax)
        .Method("SetRimLightColor", &U::SetRimLightColor)
        .Method("SetDeadDissolveEffectProgress", &U::SetDeadDissolveEffectProgress)
        .Static("SetRimColor", &U::SetRimColor)
        .Method("SetBoneDyeColor", &U::SetBoneDyeColor)
        .Method("GetBoneDyeColor", &U::GetBoneDyeColor)
        .Method("ChangeSplashColor", &U::ChangeSplashColor)
        .Method("SetOutLineWith", &U::SetOutLineWith)
        .Method("SetOutLineColor", &U::SetOutLineColor)
        .Method("SetOutLineState", &U::SetOutLineState)
        .Method("SetOpenShadow", &U::SetOpenShadow)
        .Method("ToggleMatEffect", &U::ToggleMatEffect)
        .Method("Tint", &U::Tint)
        .Method("TintRecover", &U::TintRecover)
        .Method("RefreshBuffState", &U::RefreshBuffState)
        .Method("InitModelMaterial", &U::InitModelMaterial)
        .Method("InitBoneDyeRender", &U::InitBoneDyeRender)
        .Method("ChangeBoneDyeColor", &U::ChangeBoneDyeColor)
        .Method("BuildColider", &U::BuildColider)
        .Method("CloseColider", &U::CloseColider)
        .Method("EnbaleGenerateGhost", &U::EnbaleGenerateGhost)
        // Owned by the unit object and kept across its pool cycles, like its status manager.
        .Property("_modelghostsystem", [](U& u) { return u.GetModelGhostSystem(); })
        .Property("_modelcollider", [](U& u) { return u.GetModelCollider(); })
        .Property("IsInView", &U::IsInView, &U::SetIsInView)
        .Method("SetForceInView", &U::SetForceInView)
        .Property("IsVisiable", [](U& u) { return u.IsVisiable(); })
        .Method("ChangeModelRenderLayer", &U::ChangeModelRenderLayer)
        .Method("InitModel", &U::InitModel)
        .Method("RemoveDynamicCull", &U::RemoveDynamicCull)
        .Method("SetScale", &U::SetScale)
        .Method("GetScale", &U::GetScale)
        .Method("SetModelObjScale", &U::SetModelObjScale)
        .Method("GetModelObjScale", &U::GetModelObjScale)
        .Method("SetModelHight", &U::SetModelHight)
        .Method("SetModelWight", &U::SetModelWight)
        .Method("GetModelHight", &U::GetModelHight)
        .Method("GetModelWight", &U::GetModelWight)
        .Method("GetHitPosition", &U::GetHitPosition)
        .Method("SetCenterPosition", &U::SetCenterPosition)
        .Method("GetEffectScale", &U::GetEffectScale)
        .Method("GetBindEffectScale", &U::GetBindEffectScale)
        .Method("RecordScaleStatus", &U::RecordScaleStatus)
        .Method("DestroyScaleStatusRecorder", &U::DestroyScaleStatusRecorder)
        .Method("StatusSetModelHeight", &U::StatusSetModelHeight)
        .Property("addModelHight", [](U& u) { return u.addModelHight(); })
        .Method("GetHeadPos", &U::GetHeadPos)
        .Method("GetBindPosition", &U::GetBindPosition)
        .Method("GetBindRotation", &U::GetBindRotation)
        .Method("FindBoneId", &U::FindBoneId)
        .Method("GetBoneTransform", &U::GetBoneTransform)
        .Method("GetQuaternion", &U::GetQuaternion)
        .Method("GetTargetDir", &U::GetTargetDir)
        .Method("GetNodeLocation", &U::GetNodeLocation)
        .Method("ActivateTypedProperty", &U::ActivateTypedProperty)
        .Method("DisactivateTypedProperty", &U::DisactivateTypedProperty)
        .Method("SetPlayerTypedProperty", &U::SetPlayerTypedProperty);
}

// Adds death, revival, reset and destruction. The _dead property goes through GetDead and SetDead
// instead of exposing the field, so an assignment from a script runs the setter's code.
void BindLife(LuaClass<U>& c) {
    // Destory and DestoryR are separate entries, and scripts reach them by exactly these
    // spellings.
    c.Property("_dead", &U::GetDead, &U::SetDead)
        .Method("IsDead", &U::IsDead)
        .Method("ResetDead", &U::ResetDead)
        .Method("SetPlayerDead", &U::SetPlayerDead)
        .Method("DoDead", &U::DoDead)
        .Method("DoRelive", &U::DoRelive)
        .Method("SetReliveCallback", &U::SetReliveCallback)
        .Method("ResetState", &U::ResetState)
        .Method("GetDeadZOffset", &U::GetDeadZOffset)
        .Method("SetDeadZOffset", &U::SetDeadZOffset)
        .Method("Destory", &U::Destory)
        .Method("DestoryR", &U::DestoryR);
}

// Animation requests, idle and run, and the model's life (units/ClientCharacterAnimation.cpp and
// units/ClientCharacterModel.cpp).
void BindAnimation(LuaClass<U>& c) {
    // PlayAnimate comes in forms of three, seven and nine arguments. The third argument is the
    // flag in the short form but toggle in the longer ones, and toggle is an int in the form with
    // seven and a bool in the form with nine. The lambda parameter types also choose the C++
    // overload, and since bool and int convert silently, changing one here can call a different
    // overload without an error.
    c.Method("PlayAnimate",
             LuaOverloads([](U& u, const std::string& name, float speed,
                             uint32_t flag) { u.PlayAnimate(name, speed, flag); },
                          [](U& u, const std::string& name, bool loop, int toggle, float speed, float delay,
                             uint32_t flag,
                             float start) { u.PlayAnimate(name, loop, toggle, speed, delay, flag, start); },
                          [](U& u, const std::string& name, bool loop, bool toggle, float speed, float delay,
                             uint32_t flag, float start, bool sub, int bone) {
                              // Passes the nine values in the order received; sub and bone exist
                              // only in this form, so a script that needs them has to spell out
                              // everything before them.
                              u.PlayAnimate(name, loop, toggle, speed, delay, flag, start, sub, bone);
                          }))
        .Method("PlayAnimationFinish", &U::PlayAnimationFinish)
        .Method("ClearAnimationQueue", &U::ClearAnimationQueue)
        .Method("PushAnimationQueue", &U::PushAnimationQueue)
        .Method("SetDefaultAnimate", &U::SetDefaultAnimate)
        .Method("SetEndAction", &U::SetEndAction)
        .Method("SetCurrentAnimSpeed", &U::SetCurrentAnimSpeed)
        .Static("IsAnimateName", &U::IsAnimateName)
        .Method("IsValidAnimate", &U::IsValidAnimate)
        .Method("GetCurrentAnimate", &U::GetCurrentAnimate)
        .Method("GetAnimateTimes", &U::GetAnimateTimes)
        .Static("SkillIsNeedJudgement", &U::SkillIsNeedJudgement)
        .Method("SkillActIsNeedCut", &U::SkillActIsNeedCut)
        .Method("IsActionFromSkill", &U::IsActionFromSkill)
        .Method("CanPlayAction", &U::CanPlayAction)
        .Method("playIdleAction", &U::playIdleAction)
        .Method("UpdateSwitchIdle", &U::UpdateSwitchIdle)
        .Method("playRunAction", &U::playRunAction)
        .Method("switchRunAction", &U::switchRunAction)
        .Method("UpdateRunActionSpeed", &U::UpdateRunActionSpeed)
        .Method("SetRunActionSpeed", &U::SetRunActionSpeed)
        .Method("GetRunActionSpeed", &U::GetRunActionSpeed)
        .Method("SetRunActionSpeedForVornManager", &U::SetRunActionSpeedForVornManager)
        .Method("SetIdleActionSpeedForVornManager", &U::SetIdleActionSpeedForVornManager)
        .Method("SetRunActionName", &U::SetRunActionName)
        .Method("GetRunActionName", &U::GetRunActionName)
        .Method("ResetRunAction", &U::ResetRunAction)
        .Method("SetIdleActionName", &U::SetIdleActionName)
        .Method("GetIdleActionName", &U::GetIdleActionName)
        .Method("ResetIdleAction", &U::ResetIdleAction)
        .Method("setSpecialIdleInterval", &U::setSpecialIdleInterval)
        .Method("SetIdleActionSpeed", &U::SetIdleActionSpeed)
        .Method("GetIdleActionSpeed", &U::GetIdleActionSpeed)
        .Method("SetRunStep", &U::SetRunStep)
        .Method("GetRunStep", &U::GetRunStep)
        .Method("SetUpdateRunSpeed", &U::SetUpdateRunSpeed)
        .Method("GetUpdateRunSpeed", &U::GetUpdateRunSpeed)
        .Method("InitRunStep", &U::InitRunStep)
        .Method("SetStatusRunStep", &U::SetStatusRunStep)
        .Method("CheckStatusRunStep", &U::CheckStatusRunStep)
        .Method("setIdleStartTime", &U::setIdleStartTime)
        .Method("getIdleStartTime", &U::getIdleStartTime)
        .Method("setSwitchIdle", &U::setSwitchIdle)
        .Method("getSwitchIdle", &U::getSwitchIdle)
        .Method("setDoSkillAfterShankingAction", &U::setDoSkillAfterShankingAction)
        .Method("getDoSkillAfterShankingAction", &U::getDoSkillAfterShankingAction)
        .Method("setUseSkillAction", &U::setUseSkillAction)
        .Method("getUseSkillAction", &U::getUseSkillAction)
        .Method("SetNextSkillActionPlay", &U::SetNextSkillActionPlay)
        .Method("GetNextSkillActionPlay", &U::GetNextSkillActionPlay)
        .Method("Player_CaluAttackSpeed", &U::Player_CaluAttackSpeed)
        .Method("OnInitModel", &U::OnInitModel)
        .Method("StartLoadModle", &U::StartLoadModle)
        .Method("ReloadMotion", &U::ReloadMotion)
        .Method("ChangeModel", &U::ChangeModel)
        .Method("GetModelObject", &U::GetModelObject);
}

// Exposes data members for direct reading and writing. A write through Field goes straight to the
// member and skips the setter's side effects: assigning modelHight changes the size but sends no
// SetModelSize message, which SetModelHight would. Where others must hear of a change, scripts
// should use the method.
void BindFields(LuaClass<U>& c) {
    // ID is a property, so writing it goes through SetID, and isDestroyed can only be read. A
    // value assigned to m_fPlayerAlpha shows once UpdateTransparent next picks it up.
    c.Property("ID", &U::ID, &U::SetID)
        .Field("m_ForceInView", &U::m_ForceInView)
        .Field("m_HasDissolveEffect", &U::m_HasDissolveEffect)
        .ReadOnlyField("isDestroyed", &U::isDestroyed)
        .Field("curModelPath", &U::curModelPath)
        .Field("m_ucLevel", &U::m_ucLevel)
        .Field("m_bIsStickControl", &U::m_bIsStickControl)
        .Field("m_bMoving", &U::m_bMoving)
        .Field("m_fTargetDir", &U::m_fTargetDir)
        .Field("m_fDir", &U::m_fDir)
        .Field("m_fRotationSpeed", &U::m_fRotationSpeed)
        .Field("m_bNeedLimitedRotation", &U::m_bNeedLimitedRotation)
        .Field("m_uFollowID", &U::m_uFollowID)
        .Field("m_replaceModel", &U::m_replaceModel)
        .Field("IsInitModel", &U::IsInitModel)
        .Field("m_bNeedChangeModel", &U::m_bNeedChangeModel)
        .Field("_basemovespeed", &U::_basemovespeed)
        .Field("_moverate", &U::_moverate)
        .Field("_agility", &U::_agility)
        .Field("_servermovestate", &U::_servermovestate)
        .Field("lastActionName", &U::lastActionName)
        .Field("isReconnect", &U::isReconnect)
        .Field("fDeadTime", &U::fDeadTime)
        .Field("m_strIdleAction", &U::m_strIdleAction)
        .Field("m_strRunAction", &U::m_strRunAction)
        .Field("m_fRunActionSpeed", &U::m_fRunActionSpeed)
        .Field("m_fIdleActionSpeed", &U::m_fIdleActionSpeed)
        .Field("m_uSpecialIdleInterval", &U::m_uSpecialIdleInterval)
        .Field("m_fRunStep", &U::m_fRunStep)
        .Field("m_bUpdateRunSpeed", &U::m_bUpdateRunSpeed)
        .Field("strLastAction", &U::strLastAction)
        .Field("m_uCommonAttackSkillID", &U::m_uCommonAttackSkillID)
        .Field("m_iVirtualVisibleLen", &U::m_iVirtualVisibleLen)
        .Field("sendValueToLua", &U::sendValueToLua)
        .Field("m_fPlayerAlpha", &U::m_fPlayerAlpha)
        .Field("modelHight", &U::modelHight)
        .Field("modelWight", &U::modelWight)
        .Field("m_uMasterID", &U::m_uMasterID);
}

}  // namespace

// Builds the whole script class in one environment. The helpers only add entries, so a new one can
// go into whichever fits, provided its name is not already taken in another helper.
void Bind(LuaEnv& env) {
    // Comes first so that the collider and ghost classes are bound before a unit can hand out such
    // an object through its _modelcollider and _modelghostsystem properties.
    ModelGhostColliderBindings::Bind(env);
    // A local object shared by the helpers below; they must not keep the reference, as it ends
    // with this function.
    LuaClass<U> c(env, "ClientCharacter");
    BindOperations(c);
    BindState(c);
    BindPlace(c);
    BindLooks(c);
    BindLife(c);
    BindAnimation(c);
    BindFields(c);
}

void Register() {
    // Makes repeated calls harmless: a second initialiser would bind the class twice in the same
    // environment. It is a plain bool without a lock, so Register should be called from one
    // thread.
    static bool done = false;
    if (done) return;
    // Set before the initialiser is handed over, so a nested call to Register returns at once.
    done = true;
    // Register needs no environment of its own: Bind runs when LuaEnv calls the initialiser and
    // passes one in. The lambda captures nothing, so it can be kept for as long as needed.
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace ClientCharacterBindings
