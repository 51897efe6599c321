// The effect a bullet leaves where it explodes.
#include <string>

#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigData.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "effects/EffectInstance.h"
#include "engine/SceneObject.h"
#include "units/ClientBullet.h"
#include "units/ClientCharacterManager.h"
#include "units/UnitRef.h"

// Asks the scripts for the effect file, passes it through the GetBulletPath hook, then creates the
// effect at the bullet's position and turns it to the bullet's facing. An empty or "null" path
// means no effect and skips the script query.
void ClientBullet::PlayBulletExplodeEffect(const std::string& deadEffectPath, uint32_t _src, uint32_t _dst) {
    PATCH_SLOT(ClientBullet::kPlayBulletExplodeEffect, deadEffectPath, _src, _dst);
    if (deadEffectPath.empty() || deadEffectPath == "null" || deadEffectPath == "NULL") return;
    // The master's skin may choose another effect; a failed query names none.
    std::string chosen;
    const UnitRef self(this);
    CSharpCallLuaUtil::FunLuaFuncation(eGameLUAInteractionType::eChangeBulletDeadAction, chosen,
                                       deadEffectPath, GetProfession(), GetMasterID());
    // The script call may return this unit to its pool, so the reference is tested again before
    // members are used; the same holds after GetBulletPath, which scripts can replace.
    if (self.get() != this) return;
    const std::string file = GetBulletPath(chosen);
    if (self.get() != this) return;
    CEffectManager* effects = CEffectManager::Instance();
    const Vector3 at = GetPosition();
    const uint32_t id = effects->CreateEffectModel(file, at, at, ID(), 0, 0, 1, 0, 0, 1, false, false, 16, 1);
    EffectBase* effect = effects->GetEffectBase(id);
    if (effect == nullptr || self.get() != this) return;
    ClientCharacter* role = ClientCharacterManager::Instance()->GetMainRole();
    // Without a main role, or on the same side, the effect keeps its default side.
    if (role != nullptr && role->GetSide() != GetSide()) effect->SetMySide(false);
    if (EffectInstance* first = effect->Instance(0)) first->SetRotation(GetTargetDir());
}
