// The operations on one live effect, found by its id: each answers false (or its default) when
// no live effect has the id.
#include <stdexcept>
#include <string>

#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "effects/EffectInstance.h"
#include "effects/SkillBulletEffect.h"
#include "lua_api/LuaCallCoreUtil.h"

namespace Saroq {

namespace {

// Runs `apply` on the live effect with that id: true when there was one.
template <class F>
bool OnEffect(uint32_t id, F&& apply) {
    // The effect is looked up again on each call and the pointer is not kept past the return, so a
    // script may hold an id longer than the effect lives: a stale id ends in false, not in a
    // dangling pointer.
    EffectBase* effect = CEffectManager::Instance()->GetEffectBase(id);
    if (effect == nullptr) return false;
    // Whatever the operation itself returns is dropped here. True therefore means that the effect
    // was found, not that the change had a visible result.
    apply(*effect);
    return true;
}

}  // namespace

// Returns nothing, so the found or not found answer of OnEffect is lost; a script that needs to
// know calls HasEffect first.
void LuaCallCoreUtil::SetLuaEffect(uint32_t effectId) {
    OnEffect(effectId, [](EffectBase& e) { e.SetLuaEffect(); });
}
bool LuaCallCoreUtil::ShowEffect(uint32_t effectId, bool isShow) {
    // The lambda captures the parameters by reference. That works because OnEffect runs it before
    // returning; if it were stored and run later, the references would point to parameters that
    // are gone.
    return OnEffect(effectId, [&](EffectBase& e) { e.ShowEffect(isShow); });
}
bool LuaCallCoreUtil::SetEffectInstancSpecificColor(uint32_t effectId, uint32_t towerRangeColor) {
    return OnEffect(effectId, [&](EffectBase& e) { e.SetEffectInstancSpecificColor(towerRangeColor); });
}
bool LuaCallCoreUtil::SetEffectInstanceTransparent(uint32_t effectID, float fDis) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetEffectInstanceTransparent(fDis); });
}
// Passes both a position and a unit id, while ChangeTargetPositionTIsPoint below passes the
// position alone. The id is not resolved to a unit here, so the effect receives it even when no
// unit has it.
bool LuaCallCoreUtil::ChangeTargetPosition(uint32_t effectID, const Vector3& targetPosition,
                                           uint32_t targetID) {
    return OnEffect(effectID, [&](EffectBase& e) { e.ChangeTargetPosition(targetPosition, targetID); });
}
bool LuaCallCoreUtil::ChangeSourcePosition(uint32_t effectID, const Vector3& sourcePosition,
                                           uint32_t sourceID) {
    return OnEffect(effectID, [&](EffectBase& e) { e.ChangeSourcePosition(sourcePosition, sourceID); });
}
bool LuaCallCoreUtil::ChangeTargetPositionTIsPoint(uint32_t effectID, const Vector3& targetPosition) {
    return OnEffect(effectID, [&](EffectBase& e) { e.ChangeTargetPositionTIsPoint(targetPosition); });
}
bool LuaCallCoreUtil::ChangeSourcePositionSIsPoint1(uint32_t effectID, const Vector3& sourcePosition) {
    return OnEffect(effectID, [&](EffectBase& e) { e.ChangeSourcePositionSIsPoint(sourcePosition); });
}
// Bypasses the effect's own ChangeSourcePositionSIsPoint, which SIsPoint1 uses, and moves instance
// 0 directly. This call sets no position on further instances of the same effect.
bool LuaCallCoreUtil::ChangeSourcePositionSIsPoint2(uint32_t effectID, const Vector3& sourcePosition) {
    EffectBase* effect = CEffectManager::Instance()->GetEffectBase(effectID);
    if (effect == nullptr) return false;
    EffectInstance* first = effect->Instance(0);
    // A live effect without an instance at index 0 also answers false, so here false does not
    // prove that the id is unknown.
    if (first == nullptr) return false;
    first->SetPosition(sourcePosition);
    return true;
}
bool LuaCallCoreUtil::SetBulletEffectBoneDyeColor(uint32_t effectID, uint32_t color) {
    // A dynamic_cast of a null pointer yields null, so the single test below covers both an
    // unknown id and a live effect of another kind. In both cases no colour is set and the answer
    // is false.
    auto* bullet = dynamic_cast<SkillBulletEffect*>(CEffectManager::Instance()->GetEffectBase(effectID));
    if (bullet == nullptr) return false;
    bullet->SetBulletEffectBoneDyeColor(color);
    return true;
}
bool LuaCallCoreUtil::SetEffectFactionSide(uint32_t effectID, bool src_side) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetMySide(src_side); });
}
bool LuaCallCoreUtil::SetEffectInstanceOffSetXYZ(uint32_t effectID, float x, float y, float z) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetOffSetXYZ(x, y, z); });
}
bool LuaCallCoreUtil::SetEffectInstanceRotation(uint32_t effectID, float speed) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetEffectInstanceRotation(speed); });
}
bool LuaCallCoreUtil::SetCameraDirOffset(uint32_t effectID, float offset) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetCameraDirOffset(offset); });
}
// The vector is taken apart because the effect's setter wants three numbers. Keep the x, y, z
// order: swapped floats would still compile. The same holds for the angles and the scale below.
bool LuaCallCoreUtil::Effect_SetSetLocalPosition(uint32_t effectID, const Vector3& position) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetLocalPosition(position.x, position.y, position.z); });
}
bool LuaCallCoreUtil::Effect_SetLocalEulerAngles(uint32_t effectID, const Vector3& eulerAngles) {
    return OnEffect(effectID,
                    [&](EffectBase& e) { e.SetLocalRotation(eulerAngles.x, eulerAngles.y, eulerAngles.z); });
}
bool LuaCallCoreUtil::Effect_SetLocalScale(uint32_t effectID, const Vector3& scale) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetLocalScale(scale.x, scale.y, scale.z); });
}
bool LuaCallCoreUtil::RenderInUI(uint32_t effectID, Transform* parent, int32_t sortingOrder) {
    return OnEffect(effectID, [&](EffectBase& e) { e.RenderInUI(parent, sortingOrder); });
}
// The index goes to the effect unchecked and nothing comes back about it, so true does not prove
// that an instance idx exists.
bool LuaCallCoreUtil::SetInstanceRotation(uint32_t effectID, int32_t idx, float x, float y, float z) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetInstanceRotation(idx, x, y, z); });
}
bool LuaCallCoreUtil::Effect_SetColor(uint32_t effectID, const Color& color, bool isforce) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetColor(color, isforce); });
}
bool LuaCallCoreUtil::SetEffectDynamicTillingValue(uint32_t effectID, bool bTillingX, bool bTillingY,
                                                   float fTillingX, float fTillingY) {
    return OnEffect(effectID, [&](EffectBase& e) {
        e.SetEffectDynamicTillingValue(bTillingX, bTillingY, fTillingX, fTillingY);
    });
}
// Takes no index, unlike SetInstanceRotation: the effect itself decides which of its instances the
// values reach. The position, scale and tiling calls below work the same way.
bool LuaCallCoreUtil::Effect_SetInstanceLocalEulerAngles(uint32_t effectID, float x, float y, float z) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetInstanceLocalEulerAngles(x, y, z); });
}
bool LuaCallCoreUtil::Effect_SetInstanceLocalPosition(uint32_t effectID, float x, float y, float z) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetInstanceLocalPosition(x, y, z); });
}
bool LuaCallCoreUtil::Effect_SetInstanceLocalScale(uint32_t effectID, float x, float y, float z) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetInstanceLocalScale(x, y, z); });
}
bool LuaCallCoreUtil::Effect_SetInstanceMaterialTiling(uint32_t effectID, float x, float y) {
    return OnEffect(effectID, [&](EffectBase& e) { e.SetInstanceMaterialTiling(x, y); });
}
// Drops the answer of OnEffect as SetLuaEffect does, so an unknown id passes without a sign to the
// script.
void LuaCallCoreUtil::Effect_SetActionSpeed(uint32_t effectID, float actionSpeed, bool isforceZero) {
    OnEffect(effectID, [&](EffectBase& e) { e.SetActionSpeed(actionSpeed, isforceZero); });
}
// The default 0 is an ordinary number to the script. HasEffect uses the same look-up and tells
// whether there was an effect to ask.
int32_t LuaCallCoreUtil::GetEffectSceneType(uint32_t effectID) {
    EffectBase* effect = CEffectManager::Instance()->GetEffectBase(effectID);
    return effect != nullptr ? effect->ScreenType() : 0;
}
// Asks for index 0 only. The zero vector returned for an unknown id is also a possible place in
// the scene, so test with HasEffect before using the result as a position.
Vector3 LuaCallCoreUtil::GetEffectPosition(uint32_t effectID) {
    EffectBase* effect = CEffectManager::Instance()->GetEffectBase(effectID);
    return effect != nullptr ? effect->GetEffectWordPosition(0) : Vector3::zero();
}
// Only the effect id is tested here; idx goes on as given, and what an index out of range yields
// is up to the effect.
Vector3 LuaCallCoreUtil::GetEffectInstancePosition(uint32_t effectID, int32_t idx) {
    EffectBase* effect = CEffectManager::Instance()->GetEffectBase(effectID);
    return effect != nullptr ? effect->GetInstancePosition(idx) : Vector3::zero();
}

}  // namespace Saroq
