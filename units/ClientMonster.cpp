/*
 * Fills a monster from the config row of its profession and answers questions about its scales and
 * turning from that row. InitTemplateData looks the row up and keeps a pointer to it; the getters
 * read it later and give the fighter's answer while it is null. OnInit clears the pointer, so
 * InitTemplateData has to run again after it before the row counts.
 */
#include "units/ClientMonster.h"

#include <string>

#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "core/Tool.h"
#include "units/ClientCharacterManager.h"

ClientMonster* ClientMonster::Get() {
    return ClassObjPool<ClientMonster>::Get();
}

void ClientMonster::OnInit() {
    PATCH_SLOT(ClientMonster::kOnInit);
    ClientFighter::OnInit();
    static_cast<ClientMonsterUseState&>(*this) = ClientMonsterUseState{};
}

void ClientMonster::OnDead(bool _playanimate) {
    PATCH_SLOT(ClientMonster::kOnDead, _playanimate);
    ClientFighter::OnDead(_playanimate);
}

void ClientMonster::LoadModelFinish(SceneObject* modelObj) {
    PATCH_SLOT(ClientMonster::kLoadModelFinish, modelObj);
    ClientFighter::LoadModelFinish(modelObj);
    // The fighter's step can end without a model object, and then there is nothing to scale or
    // measure.
    if (!GetModelObject()) return;
    if (pbmonsterData != nullptr) SetModelObjScale(pbmonsterData->fBodyModify);
    ApplyModelBoxRule();
}

// Compares the whole text, case included. The altar text shares the tower kind, and an empty or
// unlisted text falls through to soldier.
MonsterType ClientMonster::MonsterTypeOf(std::string_view t) {
    if (t == "monstertype_5v5_tower" || t == "monstertype_battle_field_altar") return eMonsterType_Tower;
    if (t == "monstertype_5v5_wild") return eMonsterType_Wild;
    if (t == "monstertype_5v5_god") return eMonsterType_God;
    if (t == "monstertype_5v5_boss") return eMonsterType_Boss;
    if (t == "monstertype_5v5_eye") return eMonsterType_Eye;
    if (t == "monstertype_5v5_shoot") return eMonsterType_Soldier;
    if (t == "monstertype_5v5_summonmonster") return eMonsterType_SummonMonster;
    if (t == "monstertype_bullet") return eMonsterType_Bullet;
    return eMonsterType_Soldier;
}

void ClientMonster::InitTemplateData() {
    PATCH_SLOT(ClientMonster::kInitTemplateData);
    ClientFighter::InitTemplateData();
    pbmonsterData = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicMonsterData(
        static_cast<int>(GetProfession()));
    // Without a row the type, attack, model path and run step stay as the fighter's step left
    // them.
    if (pbmonsterData == nullptr) return;
    SetMonsterType(MonsterTypeOf(pbmonsterData->strMonsterType));
    m_uCommonAttackSkillID = static_cast<uint32_t>(pbmonsterData->nUseSkill1);
    m_fAttackRange = pbmonsterData->fAttackDistance;
    std::string path = pbmonsterData->strModelPrefabPath;
    if (m_uAppearance != 0) {
        const std::string skin = "_skin" + std::to_string(m_uAppearance) + ".prefab";
        // Puts the skin before the extension: with appearance 2, "a.prefab" becomes
        // "a_skin2.prefab". The replacement itself ends in ".prefab", so the search resumes behind
        // it; resuming at the same place would find it again without end. The 7 is the length of
        // ".prefab".
        for (size_t at = path.find(".prefab"); at != std::string::npos;
             at = path.find(".prefab", at + skin.size()))
            path.replace(at, 7, skin);
    }
    SetModelPath(path);
    m_HasDissolveEffect = pbmonsterData->bDissolveEffect;
    // Comes after the lookup because InitRunStep reads the step from pbmonsterData.
    InitRunStep();
}

void ClientMonster::InitRunStep() {
    PATCH_SLOT(ClientMonster::kInitRunStep);
    ClientFighter::InitRunStep();
    if (pbmonsterData != nullptr) m_fRunStep = pbmonsterData->fRunStep;
}

SceneObject* ClientMonster::GetParentObj() {
    PATCH_SLOT_R(SceneObject*, ClientMonster::kGetParentObj);
    return ClientCharacterManager::Instance()->MonsterRoot();
}

float ClientMonster::GetEffectScale() {
    PATCH_SLOT_R(float, ClientMonster::kGetEffectScale);
    return pbmonsterData != nullptr ? pbmonsterData->fEffectModify : ClientFighter::GetEffectScale();
}

float ClientMonster::GetBindEffectScale() {
    PATCH_SLOT_R(float, ClientMonster::kGetBindEffectScale);
    // The row holds a percentage: 150 gives a scale of 1.5.
    return pbmonsterData != nullptr ? pbmonsterData->nBindEffectScale * 0.01f
                                    : ClientFighter::GetBindEffectScale();
}

bool ClientMonster::IsDynamicCull() {
    PATCH_SLOT_R(bool, ClientMonster::kIsDynamicCull);
    // Listed professions are answered before the fighter's rule is asked, so that rule cannot turn
    // culling on for them.
    if (ClientCharacterManager::ignoreBullet.count(GetProfession()) != 0) return false;
    return ClientFighter::IsDynamicCull();
}

bool ClientMonster::IsTurnStart() {
    PATCH_SLOT_R(bool, ClientMonster::kIsTurnStart);
    return pbmonsterData != nullptr ? pbmonsterData->nTurnStart != 0 : ClientFighter::IsTurnStart();
}

void ClientMonster::InitTimes(uint32_t curlifetimes, uint32_t maxlifetimes) {
    PATCH_SLOT(ClientMonster::kInitTimes, curlifetimes, maxlifetimes);
    _curlifetimes = curlifetimes;
    _maxlifetimes = maxlifetimes;
    _starttime = Tool::m_startTimeMills;
}
