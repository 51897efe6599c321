// The unit's kind record: the typed property of bullets and monsters.
#include "core/DataConfigManager.h"
#include "units/BaseProperty.h"
#include "units/ClientCharacter.h"

// Gives bullets and monsters a pooled record for data of their kind; other units carry none. The
// kind must be known before activation, which does nothing if a record is already held.
// SetPlayerTypedProperty then fills a bullet's record, and deactivation releases it.
void ClientCharacter::ActivateTypedProperty() {
    UNIT_PATCH_CALL(ActivateTypedProperty);
    if (m_pTypedProperty != nullptr) return;
    if (IsBullet())
        m_pTypedProperty = sBulletProperty::Get();
    else if (IsMonster())
        m_pTypedProperty = sMonsterProperty::Get();
}

void ClientCharacter::DisactivateTypedProperty() {
    UNIT_PATCH_CALL(DisactivateTypedProperty);
    if (m_pTypedProperty == nullptr) return;
    BaseProperty* rec = m_pTypedProperty;
    // Cleared first, so the unit no longer points at the record while it is released.
    m_pTypedProperty = nullptr;
    rec->Release();
}

void ClientCharacter::SetPlayerTypedProperty(uint32_t uMasterID, uint16_t uStatusID) {
    UNIT_PATCH_CALL(SetPlayerTypedProperty, uMasterID, uStatusID);
    SetMasterID(uMasterID);
    auto* bullet = dynamic_cast<sBulletProperty*>(m_pTypedProperty);
    if (!IsBullet() || bullet == nullptr) return;
    // The row is found by profession, which must therefore be set beforehand.
    const BulletData* row = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicBullet_BulletData(
        static_cast<int>(m_uProfession));
    bullet->uBulletID = _id;
    // Negative counts become 0 instead of wrapping to huge unsigned values.
    bullet->uDeadTimes = row != nullptr && row->nDeadTimes > 0 ? static_cast<uint32_t>(row->nDeadTimes) : 0;
    bullet->uMasterID = uMasterID;
    bullet->uStatusID = uStatusID;
    if (row != nullptr && row->nCanBecomeTar == 0) DisablePlayerProperty(PROPERTY_CANBECOMETARGET);
}
