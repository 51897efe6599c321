// A unit's companions that the server does not know: extra pets the scripts attach by template
// path (they follow the owner's profession and skin) and souls, transparent ghost copies of a hero.
#include <string>

#include "core/DeferredError.h"
#include "engine/Quaternion.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "units/ClientCharacter.h"
#include "units/ClientPet.h"

namespace {

constexpr const char* kPrefab = ".prefab";

std::string ReplaceEvery(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The pet's root object hangs under the owner's root with an identity local transform.
void HangUnder(ClientCharacter& owner, ClientPet& pet) {
    SceneObject* root = owner.GetGameObject();
    SceneObject* petRoot = pet.GetGameObject();
    if (root == nullptr || petRoot == nullptr) return;
    ::Transform* t = petRoot->transform();
    t->setParent(root->transform(), false);
    t->setLocalPosition(Vector3());
    t->setLocalRotation(Quaternion::identity());
    t->setLocalScale(Vector3::one());
}

}  // namespace

std::string ClientCharacter::PetPathForSkin(const std::string& path) {
    const uint32_t skin = GetAppearance();
    if (skin == 0 || path.find("_skin") != std::string::npos) return path;
    return ReplaceEvery(path, kPrefab, "_skin" + std::to_string(skin) + kPrefab);
}

ClientPet* ClientCharacter::CreateOnePet(const std::string& path, int32_t nTemplateID) {
    PATCH_SLOT_R(ClientPet*, kCreateOnePet, path, nTemplateID);
    ClientPet* pet = ClientPet::Get();
    extraPets.push_back(pet);
    HangUnder(*this, *pet);
    pet->nTemplateID = nTemplateID;
    pet->sourcepath = path;
    pet->SetModelObjScale(_modelscale);
    pet->SetScale(1.0f);
    pet->SetPetPath(PetPathForSkin(path));
    return pet;
}

void ClientCharacter::DestoryOnePet(const std::string& path) {
    PATCH_SLOT(kDestoryOnePet, path);
    const std::string wanted = PetPathForSkin(path);
    DeferredError error("ClientCharacter.DestoryOnePet");
    for (size_t i = extraPets.size(); i-- > 0;) {
        if (i >= extraPets.size()) continue;  // a destroy reached back into the list
        auto* pet = static_cast<ClientPet*>(extraPets[i]);
        if (pet == nullptr || PetPathForSkin(pet->sourcepath) != wanted) continue;
        // Out of the list first, so the pet's own destruction never finds itself listed.
        extraPets.erase(extraPets.begin() + static_cast<std::ptrdiff_t>(i));
        DestroyAccountedFor(error, pet, [](ClientCharacter& c) { c.Destory(); });
    }
    error.Rethrow();
}

ClientPet* ClientCharacter::GetExtraPets(int32_t index) {
    PATCH_SLOT_R(ClientPet*, kGetExtraPets, index);
    if (index < 0 || static_cast<size_t>(index) >= extraPets.size()) return nullptr;
    return static_cast<ClientPet*>(extraPets[static_cast<size_t>(index)]);
}

void ClientCharacter::RefreshExtraPets() {
    PATCH_SLOT(kRefreshExtraPets);
    DeferredError error("ClientCharacter.RefreshExtraPets");
    for (size_t i = extraPets.size(); i-- > 0;) {
        if (i >= extraPets.size()) continue;
        auto* pet = static_cast<ClientPet*>(extraPets[i]);
        if (pet == nullptr) continue;
        if (pet->nTemplateID != 0 && static_cast<uint32_t>(pet->nTemplateID) != m_uProfession) {
            extraPets.erase(extraPets.begin() + static_cast<std::ptrdiff_t>(i));
            DestroyAccountedFor(error, pet, [](ClientCharacter& c) { c.Destory(); });
            continue;
        }
        error.Run([&] { pet->SetPetPath(PetPathForSkin(pet->sourcepath)); });
    }
    error.Rethrow();
}

ClientPet* ClientCharacter::CreateSoul(const std::string& path, uint32_t heroID, uint32_t skinID,
                                       float alpha) {
    PATCH_SLOT_R(ClientPet*, kCreateSoul, path, heroID, skinID, alpha);
    ClientPet* soul = ClientPet::Get();
    souls.push_back(soul);
    soul->parentCharacter = UnitRef(this);
    HangUnder(*this, *soul);
    // Marked first: the soul reads its hero row when it takes the profession.
    soul->bIsSoul = true;
    soul->SetPlayerProfession(heroID);
    soul->SetAppearance(skinID);
    soul->SetPetPath(path);
    soul->SetPlayerAlphaMax(alpha);
    soul->SetTransparent(alpha);
    soul->Transparency(alpha);
    return soul;
}
