/*
 * Builds a hero from the config tables and keeps its pets and decorations in step with the model.
 * InitTemplateData finds the hero row by profession, composes the model path for the skin, remakes
 * the pets and ends with the run step. LoadModelFinish later scales the model that arrives.
 * Transform checks the requested hero and skin, stores both ids and hands over to ChangeModel.
 * Most methods use pbHeroData, which is null from OnInit until InitTemplateData finds a row.
 */
#include "units/ClientPlayer.h"

#include <cmath>
#include <string>

#include "core/ClassObjPool.h"
#include "core/DataConfigManager.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_runtime/CVornManager.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientPet.h"

namespace {

const char* const kHeroPrefabRoot = "GameResources/prefabs/heroes/";

// Continues the search behind each inserted text, so a replacement that contains the searched
// text, as "_skin3.prefab" contains ".prefab", is not replaced again. The searched text must not
// be empty, since an empty one matches at every position and the loop would not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

ClientPlayer* ClientPlayer::Get() {
    return ClassObjPool<ClientPlayer>::Get();
}

void ClientPlayer::OnInit() {
    PATCH_SLOT(ClientPlayer::kOnInit);
    ClearBoneMeshRender();
    ClientFighter::OnInit();
    static_cast<ClientPlayerUseState&>(*this) = ClientPlayerUseState{};
}

void ClientPlayer::OnRelease() {
    PATCH_SLOT(ClientPlayer::kOnRelease);
    ClearBoneMeshRender();
    ClientFighter::OnRelease();
    // Cleared last, so the row is still set while the fighter's release runs.
    pbHeroData = nullptr;
}

// Finds the scale in one pass: an exact skin match returns at once, and the first entry for skin 0
// is remembered as the fallback. With entries 0 at 100 and 2 at 120, skin 2 gives 120 and skin 3
// gives 100. No row, no entries or no fallback gives 100, which callers multiply by 0.01 to get
// 1.0. A patch script receives the hero id, or 0 for a null row, instead of the pointer.
float ClientPlayer::GetModelScale(const HeroData* hero_Hero, int32_t skinId) {
    if (s_patch.IsPatched(kGetModelScale)) [[unlikely]]
        return s_patch.Invoke<float>(kGetModelScale, hero_Hero ? hero_Hero->nHeroId : 0, skinId);
    if (hero_Hero == nullptr || !hero_Hero->fScale || hero_Hero->fScale->datas.empty()) return 100.0f;
    const ScaleDataBase* byZero = nullptr;
    for (const ScaleDataBase& e : hero_Hero->fScale->datas) {
        if (e.skinindex == skinId) return e.scale;
        if (e.skinindex == 0 && byZero == nullptr) byZero = &e;
    }
    return byZero != nullptr ? byZero->scale : 100.0f;
}

void ClientPlayer::InitTemplateData() {
    PATCH_SLOT(ClientPlayer::kInitTemplateData);
    ClientFighter::InitTemplateData();
    SetModelPath("");
    Saroq::DataConfigManager* cfg = Saroq::DataConfigManager::Instance();
    pbHeroData = cfg->GetConfigJsonData_dicHero_HeroData(static_cast<int>(GetProfession()));
    if (pbHeroData == nullptr) return;
    m_uCommonAttackSkillID = static_cast<uint32_t>(pbHeroData->nCommonAttackSkillID);
    SetBaseAttackSpeed(1.0f);
    // The profession number names the prefab: profession 12 with appearance 3 ends in
    // "12_skin3.prefab", and with appearance 0 in "12.prefab".
    const std::string profession = std::to_string(GetProfession());
    if (m_uAppearance != 0)
        SetModelPath(kHeroPrefabRoot + profession + "_skin" + std::to_string(m_uAppearance) + ".prefab");
    else
        SetModelPath(kHeroPrefabRoot + profession + ".prefab");
    m_vRunStepHitPoint = pbHeroData->strStatusRunAnimate;

    // Pets from an earlier template go first, since this method can run again for another hero;
    // new ones are made only if the list is then empty.
    DestoryPets();
    if (pbHeroData->bHasPet) {
        if (pets.empty()) {
            for (size_t i = 0; i < pbHeroData->lstPetModelPath.size(); ++i) {
                ClientPet* pet = ClientPet::Get();
                // Pets are added in row order, so pets[i] belongs to lstPetModelPath[i] in the
                // loop further down.
                pets.push_back(pet);
                SceneObject* petRoot = pet->GetGameObject();
                SceneObject* root = GetGameObject();
                // A pet without a root, or a hero without one, stays in the list but is not
                // attached here.
                if (petRoot != nullptr && root != nullptr) {
                    petRoot->transform()->setParent(root->transform(), false);
                    petRoot->transform()->setLocalPosition(Vector3());
                    petRoot->transform()->setLocalRotation(Quaternion::identity());
                    petRoot->transform()->setLocalScale(Vector3(1, 1, 1));
                }
            }
        }
        const uint32_t skin = GetAppearance();
        const float scale = GetModelScale(pbHeroData, static_cast<int32_t>(m_uAppearance)) * 0.01f;
        // Bounded by both lists, so neither is read past its end if their lengths differ.
        for (size_t i = 0; i < pets.size() && i < pbHeroData->lstPetModelPath.size(); ++i) {
            auto* pet = static_cast<ClientPet*>(pets[i]);
            // Set before SetPetPath, which may start the model load; ClientPet::LoadModelFinish
            // reads this scale back for a pet that is not a soul.
            pet->SetModelObjScale(scale);
            pet->SetScale(1.0f);
            std::string path = pbHeroData->lstPetModelPath[i];
            if (skin != 0) path = ReplaceAll(path, ".prefab", "_skin" + std::to_string(skin) + ".prefab");
            pet->SetPetPath(path);
        }
    }
    // Without a skin row the dissolve flag keeps its earlier value.
    if (const HeroSkinInfoData* skinRow = cfg->GetConfigJsonData_dicHeroSkinData(
            static_cast<int>(GetProfession()), static_cast<int>(GetAppearance())))
        m_HasDissolveEffect = skinRow->bDissolveEffect;
    InitRunStep();
}

SceneObject* ClientPlayer::GetParentObj() {
    PATCH_SLOT_R(SceneObject*, ClientPlayer::kGetParentObj);
    return ClientCharacterManager::Instance()->PlayerRoot();
}

void ClientPlayer::Destory() {
    PATCH_SLOT(ClientPlayer::kDestory);
    ClientFighter::Destory();
}

float ClientPlayer::GetBindEffectScale() {
    PATCH_SLOT_R(float, ClientPlayer::kGetBindEffectScale);
    return pbHeroData != nullptr ? pbHeroData->nBindEffectScale * 0.01f : ClientFighter::GetBindEffectScale();
}

float ClientPlayer::GetSkinRunStepScale() {
    const HeroSkinInfoData* row = Saroq::DataConfigManager::Instance()->GetConfigJsonData_dicHeroSkinData(
        static_cast<int>(GetProfession()), static_cast<int>(GetAppearance()));
    // Written as a negated comparison so that NaN also ends up as 1, along with zero and negative
    // values.
    if (row == nullptr || !(row->fRunStepScale > 0)) return 1.0f;
    return row->fRunStepScale;
}

void ClientPlayer::InitRunStep() {
    PATCH_SLOT(ClientPlayer::kInitRunStep);
    ClientFighter::InitRunStep();
    if (pbHeroData != nullptr) m_fRunStep = GetSkinRunStepScale() * pbHeroData->fRunStep;
}

void ClientPlayer::SetStatusRunStep(float step) {
    PATCH_SLOT(ClientPlayer::kSetStatusRunStep, step);
    m_fRunStep = GetSkinRunStepScale() * step;
}

bool ClientPlayer::CheckStatusRunStep(float step) {
    PATCH_SLOT_R(bool, ClientPlayer::kCheckStatusRunStep, step);
    // Scales the step as SetStatusRunStep does before comparing: with a skin scale of 1.2, step
    // 0.5 is checked against 0.6. The 0.01 tolerance absorbs rounding.
    return std::fabs(m_fRunStep - GetSkinRunStepScale() * step) < 0.01f;
}

void ClientPlayer::Transform(uint32_t heroid, uint32_t skinid) {
    PATCH_SLOT(ClientPlayer::kTransform, heroid, skinid);
    // Keeps the low 16 bits, so 65537 counts as 1. This comes before the comparison, which must
    // see the same values that are stored below.
    heroid &= 0xFFFF;
    skinid &= 0xFFFF;
    if (heroid == GetProfession() && skinid == m_uAppearance) return;
    Saroq::DataConfigManager* cfg = Saroq::DataConfigManager::Instance();
    // Both table checks come before the first change, so a refused request leaves the hero as it
    // was.
    if (cfg->GetConfigJsonData_dicHero_HeroData(static_cast<int>(heroid)) == nullptr) return;
    // Only skins 1 to 31 need a skin row; 0 and numbers above 31 skip this check.
    if (skinid >= 1 && skinid <= 31 &&
        cfg->GetConfigJsonData_dicHeroSkinData(static_cast<int>(heroid), static_cast<int>(skinid)) == nullptr)
        return;
    // Set, like the ids and the change flag below, before ChangeModel runs.
    if (_vornmanager) m_replaceModel = true;
    SetPlayerProfession(heroid);
    SetAppearance(skinid);
    m_bNeedChangeModel = true;
    ChangeModel();
}

void ClientPlayer::CreatePets(const std::string& path) {
    PATCH_SLOT(ClientPlayer::kCreatePets, path);
}

// ---- model arrival and decorations ----

void ClientPlayer::LoadModelFinish(SceneObject* modelObj) {
    PATCH_SLOT(ClientPlayer::kLoadModelFinish, modelObj);
    ClearBoneMeshRender();
    ClientFighter::LoadModelFinish(modelObj);
    if (!GetModelObject()) return;
    SetModelObjScale(GetModelScale(pbHeroData, static_cast<int32_t>(m_uAppearance)) * 0.01f);
    ApplyModelBoxRule();
}

void ClientPlayer::SetDecorationView(int uIndex, bool bShow) {
    PATCH_SLOT(ClientPlayer::kSetDecorationView, uIndex, bShow);
    // The final true includes the model's render groups, which ClientPet leaves out by passing
    // false.
    BoneMeshCache::ApplyDecoration(*this, m_dicBones, pbHeroData, uIndex, bShow, true);
    ClientFighter::SetDecorationView(uIndex, bShow);
}

void ClientPlayer::SetAllDecorationView(bool bShow) {
    PATCH_SLOT(ClientPlayer::kSetAllDecorationView, bShow);
    if (pbHeroData != nullptr)
        for (size_t i = 0; i < pbHeroData->strDecoractionModelEffect.size(); ++i)
            BoneMeshCache::ApplyDecoration(*this, m_dicBones, pbHeroData, static_cast<int>(i), bShow, true);
    ClientFighter::SetAllDecorationView(bShow);
}

// The leading :: is needed because the method named Transform hides the engine class of that name
// inside this class.
void ClientPlayer::SetBoneMeshRender(::Transform* bonTrans, bool isShow) {
    PATCH_SLOT(ClientPlayer::kSetBoneMeshRender, bonTrans, isShow);
    m_dicBones.SetBoneMeshRender(GetModelObject(), bonTrans, isShow);
}

void ClientPlayer::SetCustomGroupRender(const std::string& name, bool isShow) {
    PATCH_SLOT(ClientPlayer::kSetCustomGroupRender, name, isShow);
    if (CVornManager* vm = GetVornManager()) vm->SetCustomGroupRender(name, isShow);
}

void ClientPlayer::ClearBoneMeshRender() {
    PATCH_SLOT(ClientPlayer::kClearBoneMeshRender);
    m_dicBones.Clear();
}
