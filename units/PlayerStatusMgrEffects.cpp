// The looks of a unit's statuses: the client effects that change how the unit is drawn, scaled or
// animated while a status lasts, and their undoing.
#include "core/DataConfigData.h"
#include "core/DataConfigManager.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/PlayerStatusMgr.h"

namespace {

bool Has(int32_t bits, int32_t effect) {
    return PlayerStatusMgr::HasClientEffect(bits, effect);
}

}  // namespace

void PlayerStatusMgr::ApplyShowEffects(const StatusData& row, int32_t bits, bool on) {
    ClientCharacter* unit = m_pParentPlayer;
    if (unit == nullptr) return;
    if (Has(bits, Status_Effect_NoRendering)) {
        if (on)
            unit->EnablePlayerProperty(PROPERTY_HIDE);
        else
            unit->DisablePlayerProperty(PROPERTY_HIDE);
    }
    if (Has(bits, Status_Effect_Alpha)) {
        if (!on)
            unit->SetTransparent(1);
        else if (!row.effectParam.empty())
            unit->SetTransparent(row.effectParam[0] / 100.0f);
        // A row without its parameter leaves the transparency as it is.
    }
}

void PlayerStatusMgr::ApplyScaleAndIdleEffects(int32_t bits) {
    ClientCharacter* unit = m_pParentPlayer;
    if (unit == nullptr) return;
    // The scale step only runs while its flag is up: a status added after the unit settled raises
    // it so that the unit starts growing.
    if (Has(bits, Status_Effect_Scale)) unit->EnablePlayerProperty(PROPERTY_NEEDUPDATESCALE);
    if (Has(bits, Status_Effect_IdleAnimate) && HaveSpecialEffect(uint32_t{eStatus_Fixed}))
        unit->playIdleAction(0);
}

void PlayerStatusMgr::DisposeClientEffect(int32_t iClientEffect) {
    PATCH_SLOT(kDisposeClientEffect, iClientEffect);
    ClientCharacter* unit = m_pParentPlayer;
    if (unit == nullptr) return;
    // The scale step takes the unit back to its own size.
    if (Has(iClientEffect, Status_Effect_Scale)) unit->EnablePlayerProperty(PROPERTY_NEEDUPDATESCALE);
    if (Has(iClientEffect, Status_Effect_NoRunAnimate)) PlayRunOrIdle(*unit);
    if (Has(iClientEffect, Status_Effect_NoRendering)) unit->DisablePlayerProperty(PROPERTY_HIDE);
    if (Has(iClientEffect, Status_Effect_Alpha)) unit->SetTransparent(1);
    if (Has(iClientEffect, Status_Effect_SwitchRunAnimate)) {
        unit->ResetRunAction();
        if (!unit->IsDead()) PlayRunOrIdle(*unit);
    }
    if (Has(iClientEffect, Status_Effect_SwitchIdleAnimate)) {
        unit->ResetIdleAction();
        unit->SetIdleActionSpeed(1);
        if (!unit->IsDead()) PlayRunOrIdle(*unit);
    }
}

void PlayerStatusMgr::RefreshBuffState(int32_t nStatusID, bool isAdd) {
    PATCH_SLOT(kRefreshBuffState, nStatusID, isAdd);
    if (m_pParentPlayer != nullptr) m_pParentPlayer->RefreshBuffState();
}
