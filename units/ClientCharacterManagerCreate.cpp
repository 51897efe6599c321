// The registry's creation and refresh of units from sight snapshots.
#include <algorithm>

#include "battle/VGamePlayerMoveCtrl.h"
#include "core/CSharpCallLuaUtil.h"
#include "core/DataConfigManager.h"
#include "effects/CEffectManager.h"
#include "net/CSnapShotRecords.h"
#include "units/ClientBullet.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientCharacterTypedProperty.h"
#include "units/ClientMonster.h"
#include "units/ClientPet.h"
#include "units/ClientPlayer.h"
#include "units/ClientTower.h"
#include "units/PlayerStatusMgr.h"

namespace {

// Server monster types the registry treats specially.
constexpr uint8_t kMonsterTypeSoldier = 6;    // eMonsterType_Soldier
// Compared with the snapshot's monster type, unlike the next constant, which is compared with its
// monster id.
constexpr uint8_t kMonsterType5v5Tower = 27;  // eMT_5V5_Tower
// A unit with this id gets the shadow-mask flag, and it shows no birth effect even when its type
// is soldier.
constexpr uint32_t kShadowMaskMonster = 25560;
constexpr const char* kSoldierBirthEffect = "tx_common_buff_xiaobinchushen_01.ini";

// The skill-energy attribute of each resource kind of a hero snapshot.
constexpr int32_t kSkillValueAttr[] = {CharAttr_MP, CharAttr_SkillEnergy, CharAttr_SkillDander,
                                       CharAttr_SkillDanderEx};

}  // namespace

// The type is a set of bits and the first match in this order wins, so a type carrying both the
// tower and the monster bit yields a ClientTower. A type with none of the five bits falls through
// to the plain base unit.
ClientCharacter* ClientCharacterManager::TakeUnitOfKind(uint16_t type, bool& isTower) {
    isTower = false;
    if (type & eCharType_Player) return ClientPlayer::Get();
    if (type & eCharType_Bullet) return ClientBullet::Get();
    if (type & eCharType_Tower) {
        isTower = true;
        return ClientTower::Get();
    }
    if (type & eCharType_Monster) return ClientMonster::Get();
    if (type & eCharType_Pet) return ClientPet::Get();
    return ClientCharacter::Get();
}

// The id alone decides whether a unit is known. A registered unit comes back as it was made,
// whatever the type argument says, so a caller that needs a certain class has to check for it. The
// typed creators below all start here and then write the snapshot over the unit, known or new.
ClientCharacter* ClientCharacterManager::GetOrCreateClientCharacter(uint32_t id, uint16_t type) {
    PATCH_SLOT_R(ClientCharacter*, kGetOrCreateClientCharacter, id, type);
    if (ClientCharacter* known = GetClientCharacter(id)) {
        // The view lists hold UnitRef entries, so the raw pointer is wrapped once for the search
        // and both erasures.
        UnitRef ref(known);
        if (std::find(lstInMyView.begin(), lstInMyView.end(), ref) == lstInMyView.end())
            lstInMyView.push_back(ref);
        // Back in sight: it leaves the out-of-sight list, and a removal queued earlier in this
        // frame must not take it out of the pass again.
        std::erase(lstOutMyView, ref);
        std::erase(waitRemoveInMyView, ref);
        return known;
    }
    bool isTower = false;
    ClientCharacter* unit = TakeUnitOfKind(type, isTower);
    // Reached for a newly made unit only, so a tower coming back into sight is not listed twice.
    if (isTower) listTowers.emplace_back(unit);
    unit->SetID(id);
    unit->SetCharType(type);
    // A starting value: the monster, bullet and player creators replace it with the range from
    // their own snapshot.
    unit->SetPlayerViewSight(viewSight);
    AddToMap(id, unit);
    lstInMyView.emplace_back(unit);
    return unit;
}

// Returns null when the snapshot shows the monster dead, or when the unit is gone after the birth
// effect, so callers must test the result. The attributes are filled in before the model is
// requested, and a dead monster leaves before that request is made.
ClientCharacter* ClientCharacterManager::GetOrCreateClientMonster(uint32_t id,
                                                                  const CSnapShotBaseData& basedata,
                                                                  const CSnapShotMonsterData& monsterdata,
                                                                  const CSnapShotBufferData& bufferdata) {
    PATCH_SLOT_R(ClientCharacter*, kGetOrCreateClientMonster, id, &basedata, &monsterdata, &bufferdata);
    ClientCharacter* unit = GetOrCreateClientCharacter(id, basedata.m_uType);
    if (unit == nullptr) return nullptr;
    // The id may belong to a unit that was already registered, so its earlier state is reset
    // before the snapshot is applied.
    unit->ResetDead();
    unit->SetName(basedata.m_strName);
    unit->ActivateTypedProperty();
    unit->SetPosition(basedata.PosX(), basedata.PosY(), true);
    // ReloadMotion consumes this bit when the model arrives. That can happen inside the load
    // request itself, so the bit is set well ahead of InitModel.
    if (basedata.m_bOnBorn) unit->EnablePlayerProperty(PROPERTY_BORN);
    if (monsterdata.m_uMonsterType == kMonsterType5v5Tower)
        unit->UpdateHp(monsterdata.m_unHP, monsterdata.m_unHPMax);
    unit->SetMonsterType(static_cast<MonsterType>(monsterdata.m_uMonsterType));
    unit->SetPlayerProfession(monsterdata.m_unMonsterID);

    // A summon of a hero may wear the master's skin.
    if (monsterdata.m_unMasterID != 0) {
        // Both stay 0 when neither the registry nor the scripts know the master; profession 0 then
        // skips the skin lookup.
        int32_t profession = 0;
        int32_t appearance = 0;
        // The registry is asked first. A master that is not registered here can still be known to
        // the scripts, which are queried by its id.
        if (ClientCharacter* master = GetClientCharacter(monsterdata.m_unMasterID)) {
            profession = static_cast<int32_t>(master->GetProfession());
            appearance = static_cast<int32_t>(master->GetAppearance());
        } else {
            // A failed query leaves 0.
            int32_t v = 0;
            if (CSharpCallLuaUtil::FunLuaFuncation(eGameLUAInteractionType::eScript_GetPlayerProfession, v,
                                                   monsterdata.m_unMasterID))
                profession = v;
            // Cleared again so that the profession from the first query cannot pass for an
            // appearance.
            v = 0;
            if (CSharpCallLuaUtil::FunLuaFuncation(eGameLUAInteractionType::eScript_GetPlayerAppearance, v,
                                                   monsterdata.m_unMasterID))
                appearance = v;
        }
        if (profession != 0) {
            // The row is the master's skin, found by profession and appearance together. Its
            // sChangeMonsterID lists the monster ids that skin restyles: with a list of 11 and 12,
            // monster 12 takes nSkinID as its appearance, while monster 13 keeps the one it has.
            const HeroSkinInfoData* row =
                Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicHeroSkinData(profession,
                                                                                        appearance);
            if (row != nullptr) {
                const auto& ids = row->sChangeMonsterID;
                if (std::find(ids.begin(), ids.end(), static_cast<int32_t>(monsterdata.m_unMonsterID)) !=
                    ids.end())
                    unit->SetAppearance(static_cast<uint32_t>(row->nSkinID));
            }
        }
    }

    unit->SetAttribute(CharAttr_HP, static_cast<float>(monsterdata.m_unHP));
    unit->SetAttribute(CharAttr_MaxHP, static_cast<float>(monsterdata.m_unHPMax));
    unit->SetPlayerViewSight(monsterdata.m_uViewSight);
    unit->SetPlayerSide(monsterdata.m_uSide);
    // The base speed is sent in hundredths, so 350 becomes 3.5.
    unit->SetAttribute(CharAttr_BaseMoveSpeed, monsterdata.m_uBaseMoveSpeed * 0.01f);
    unit->SetAttribute(CharAttr_MoveSpeed, basedata.MoveSpeed());
    // This attribute carries the slow-down factor that UpdateMoveSpeed multiplies into the speed.
    unit->SetAttribute(CharAttr_Constitution, basedata.MoveSpeedDebuff());
    // Has to follow the three speed attributes, because it reads them back to work out the final
    // speed.
    unit->UpdateMoveSpeed();

    // Either no HP or character status 3 counts as dead. The unit goes through its death handling
    // while it is still registered, is then deleted, and must not be touched afterwards.
    if (unit->GetAttribute(CharAttr_HP) <= 0 || monsterdata.m_uCharStatus == 3) {
        unit->OnDead(false);
        unit->EnablePlayerProperty(PROPERTY_DEAD);
        DeleteClientCharacter(unit);
        return nullptr;
    }
    if (monsterdata.m_unMonsterID == kShadowMaskMonster) unit->TogglePlayerFlag(PROPERTY_SHADOWMASK, 1);
    // Monsters pass 0 in the place where a bullet passes its status id.
    unit->SetPlayerTypedProperty(monsterdata.m_unMasterID, 0);
    if (monsterdata.m_uMonsterType == kMonsterTypeSoldier && basedata.m_bOnBorn &&
        monsterdata.m_unMonsterID != kShadowMaskMonster) {
        // A soldier born now rises out of its birth effect on the ground where it stands.
        const Vector3 at(basedata.PosX(), 0, basedata.PosY());
        // Taken before the effect is created, since a raw pointer alone could not tell afterwards
        // whether the unit still exists.
        const UnitRef ref(unit);
        CEffectManager::Instance()->CreateEffectModel(kSoldierBirthEffect, at, at, 0, 0, 1, 1, 0, 0, 1, false,
                                                      false, 16, 1);
        if (ref.get() != unit) return nullptr;  // a script reached on the way removed it
    } else if (monsterdata.m_uMonsterType == kMonsterType5v5Tower) {
        unit->TogglePlayerProperty(PROPERTY_ENABLE_SHADOW, false);
    }
    // A unit that was already known may still hold statuses, so they are cleared before the model
    // is set up.
    if (PlayerStatusMgr* status = unit->GetStatusMgr()) status->Clear();
    unit->InitModel();
    unit->InitMoveData();
    unit->SetServerDir(basedata.m_nDirX, basedata.m_nDirY, true, false);
    return unit;
}

// Follows the monster's pattern without the death check, and ends by starting the flight when the
// snapshot names a target.
ClientCharacter* ClientCharacterManager::GetOrCreateClientBullet(uint32_t id,
                                                                 const CSnapShotBaseData& basedata,
                                                                 const CSnapShotBulletData& bulletdata) {
    PATCH_SLOT_R(ClientCharacter*, kGetOrCreateClientBullet, id, &basedata, &bulletdata);
    ClientCharacter* unit = GetOrCreateClientCharacter(id, basedata.m_uType);
    if (unit == nullptr) return nullptr;
    unit->ResetDead();
    unit->SetName(basedata.m_strName);
    unit->ActivateTypedProperty();
    unit->SetPosition(basedata.PosX(), basedata.PosY(), true);
    if (basedata.m_bOnBorn) unit->EnablePlayerProperty(PROPERTY_BORN);

    // Only the listed ids get a length of their own; other bullets keep the one they have.
    switch (bulletdata.m_unBulletID) {
        case 3800:
        case 3802:
        case 3804:
        case 3806:
            unit->SetPlayerVirtualVisibleLen(99999);
            break;
        case 3336:
        case 3979:
        case 4847:
        case 4848:
        case 4851:
            unit->SetPlayerVirtualVisibleLen(700);
            break;
        default:
            break;
    }

    unit->SetPlayerProfession(bulletdata.m_unBulletID);
    // _updateBulletPath works from the master id and the status id in the bullet's typed property.
    unit->SetPlayerTypedProperty(bulletdata.m_uMasterID, bulletdata.m_uBulletStatuID);
    unit->SetPlayerSide(bulletdata.m_uSide);
    // With a base of 1, a bullet that is neither player nor monster ends up with exactly the
    // snapshot's speed: UpdateMoveSpeed computes 1 * 12 = 12.
    unit->SetAttribute(CharAttr_BaseMoveSpeed, 1.0f);
    unit->SetAttribute(CharAttr_MoveSpeed, basedata.MoveSpeed());
    unit->SetAttribute(CharAttr_Constitution, basedata.MoveSpeedDebuff());
    unit->UpdateMoveSpeed();
    unit->TogglePlayerFlag(PROPERTY_ISVIEWIGNORESHELTER, 0);
    unit->SetPlayerViewSight(bulletdata.ViewRange());

    // Hands over the profession and side just stored, so it comes after them, and it runs before
    // InitModel.
    CSharpCallLuaUtil::CallLuaFuncation(eGameLUAInteractionType::eChangeBulletModle, id,
                                        unit->GetProfession(), unit->GetSide(), bulletdata.m_uMasterID);

    unit->InitModel();
    unit->InitMoveData();
    unit->SetServerDir(basedata.m_nDirX, basedata.m_nDirY, true, false);
    // A zero in either raw coordinate counts as no target, and a bullet without speed is not sent
    // anywhere.
    if (bulletdata.m_uMoveTarPosX != 0 && bulletdata.m_uMoveTarPosY != 0 && basedata.m_uMoveSpeed != 0) {
        // The snapshot's second coordinate is the world's z; y stays 0.
        unit->GetMoveCtrl()->PushMoveTo(unit, Vector3(bulletdata.MoveTarPosX(), 0, bulletdata.MoveTarPosY()),
                                        true, Vector2());
    }
    return unit;
}

// Returns null when the id is registered to a unit that is not a ClientPlayer. Unlike a dead
// monster, a dead player stays registered and still gets its model.
ClientPlayer* ClientCharacterManager::GetOrCreateClientPlayer(uint32_t id, const CSnapShotBaseData& basedata,
                                                              const CSnapShotPlayerData& playerdata,
                                                              const CSnapShotEquipData& equipdata,
                                                              const CSnapShotBufferData& bufferdata,
                                                              const CSnapShotPlayerSkillData& skilldata) {
    PATCH_SLOT_R(ClientPlayer*, kGetOrCreateClientPlayer, id, &basedata, &playerdata, &equipdata, &bufferdata,
                 &skilldata);
    // A unit made here of another kind stays registered as it was made.
    auto* unit = dynamic_cast<ClientPlayer*>(GetOrCreateClientCharacter(id, basedata.m_uType));
    if (unit == nullptr) return nullptr;
    unit->ResetDead();
    unit->SetName(basedata.m_strName);
    unit->SetServerDir(basedata.m_nDirX, basedata.m_nDirY, true, false);
    unit->ActivateTypedProperty();
    unit->SetPosition(basedata.PosX(), basedata.PosY(), true);
    if (basedata.m_bOnBorn) unit->EnablePlayerProperty(PROPERTY_BORN);

    int32_t energyAttr = 0;
    float energy = 0;
    float energyMax = 0;
    // The bound check guards the table index. Type 2, for example, selects CharAttr_SkillDander; a
    // type of 4 or more keeps the zeros above.
    if (playerdata.m_uSkillValueType < std::size(kSkillValueAttr)) {
        energyAttr = kSkillValueAttr[playerdata.m_uSkillValueType];
        energy = playerdata.m_uSkillValue;
        energyMax = playerdata.m_uSkillValueMax;
    }
    unit->SetPlayerProfession(playerdata.m_uProfession);
    unit->SetAppearance(playerdata.m_uAppearanceIndex);
    unit->SetAttribute(energyAttr, energy);
    // The maximum is a separate attribute, found from the energy attribute.
    unit->SetAttribute(ClientCharacter::GetPowerTypeMax(energyAttr), energyMax);
    // Profession 192 on this resource also receives the same maximum for CharAttr_SkillDanderEx.
    if (energyAttr == CharAttr_SkillDander && playerdata.m_uProfession == 192)
        unit->SetAttribute(ClientCharacter::GetPowerTypeMax(CharAttr_SkillDanderEx), energyMax);

    unit->SetAttribute(CharAttr_HP, static_cast<float>(playerdata.m_unHP));
    unit->SetAttribute(CharAttr_MaxHP, static_cast<float>(playerdata.m_unHPMax));
    unit->SetPlayerViewSight(playerdata.m_uFogViewRange);
    unit->SetPlayerSide(playerdata.m_uSide);
    unit->SetAttribute(CharAttr_BaseMoveSpeed, playerdata.m_uBaseMoveSpeed * 0.01f);
    unit->SetAttribute(CharAttr_MoveSpeed, basedata.MoveSpeed());
    unit->SetAttribute(CharAttr_Constitution, basedata.MoveSpeedDebuff());
    unit->SetAttribute(CharAttr_AttackSpeed, playerdata.m_uAttackSpeed);
    unit->SetAttribute(CharAttr_PhysicsAttackMax, playerdata.m_uiPhysicsAttack);
    unit->SetAttribute(CharAttr_MagicAttack, playerdata.m_uiMagicAttack);
    unit->SetAttribute(CharAttr_PhysicsDef, playerdata.m_iPhysicsDef);
    unit->SetAttribute(CharAttr_MagicDef, playerdata.m_iMagicDef);
    unit->UpdateMoveSpeed();
    unit->UpdateBatHeroLv(playerdata.m_ucLevel);

    // HP 0 means dead only when a maximum is present; a snapshot with both at 0 does not kill the
    // player.
    if (playerdata.m_unHP == 0 && playerdata.m_unHPMax != 0) unit->SetPlayerDead(true);

    unit->InitModel();
    unit->InitMoveData();
    // PostInitModel passes the same sixteen slots through SetDecorationView again whenever a model
    // arrives.
    for (int i = 0; i < 16; ++i) unit->SetDecorationView(i, playerdata.GetDecorationShow(i));
    return unit;
}
