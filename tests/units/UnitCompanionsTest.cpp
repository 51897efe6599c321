// A unit's extra pets and souls: their template paths under the owner's skin, their life with the
// owner's profession and the owner's destruction.
#include <gtest/gtest.h>

#include <string>

#include "ClientCharacterFixture.h"
#include "core/DataConfigManager.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "units/ClientPet.h"

namespace {

// Builds a fresh owner with profession 105 for each test, gives it extra pets and souls, and
// checks which of them stay in use. An extra pet's model path comes from its source path and the
// owner's appearance, and it is worked out again when the appearance changes. Profession changes
// filter the extra pets, while a soul keeps the path and transparency it was created with. The
// tests read companions through their old pointers after destruction, so they rely on those
// objects outliving their release.
class Companions : public ClientCharacterFixture {
protected:
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        owner = Take();
        owner->SetID(7);
        owner->SetPlayerProfession(105);
    }
    static bool InUse(ClientCharacter* u) { return u->usingSeq != 0; }
    static bool HangsUnder(ClientCharacter* pet, ClientCharacter* unit) {
        return pet->GetGameObject() != nullptr &&
               pet->GetGameObject()->transform()->parent() == unit->GetGameObject()->transform();
    }
    ClientCharacter* owner = nullptr;
};

TEST_F(Companions, ExtraPetTakesTheOwnersSkinAndIsFoundByItsSourcePath) {
    owner->SetAppearance(3);
    owner->SetModelObjScale(1.25f);
    // With appearance 3, "pets/wolf.prefab" gets "_skin3" before its extension. The second
    // argument is the profession the pet is bound to, and 0 binds it to none.
    ClientPet* wolf = owner->CreateOnePet("pets/wolf.prefab", 0);
    ClientPet* named = owner->CreateOnePet("pets/cat_skin1.prefab", 0);
    ASSERT_NE(wolf, nullptr);
    EXPECT_EQ(wolf->GetModelPath(), "pets/wolf_skin3.prefab");
    EXPECT_EQ(wolf->sourcepath, "pets/wolf.prefab");
    EXPECT_EQ(named->GetModelPath(), "pets/cat_skin1.prefab");  // names its own skin
    EXPECT_TRUE(HangsUnder(wolf, owner));
    EXPECT_FLOAT_EQ(wolf->GetModelObjScale(), 1.25f);
    EXPECT_FLOAT_EQ(wolf->GetScale(), 1);
    EXPECT_EQ(owner->GetExtraPets(0), wolf);
    EXPECT_EQ(owner->GetExtraPets(1), named);
    for (int32_t outside : {2, -1}) EXPECT_EQ(owner->GetExtraPets(outside), nullptr) << outside;

    // The key is the source path, not the skinned model path. Later pets move up, so the one at
    // index 1 is found at 0 afterwards.
    owner->DestoryOnePet("pets/wolf.prefab");
    EXPECT_FALSE(InUse(wolf));
    EXPECT_EQ(owner->GetExtraPets(0), named);
    EXPECT_EQ(owner->GetExtraPets(1), nullptr);
    owner->DestoryOnePet("pets/none.prefab");  // no such pet
    EXPECT_EQ(owner->GetExtraPets(0), named);
    ClientCharacter* bare = Take();
    bare->DestoryOnePet("pets/wolf.prefab");  // no list at all
    EXPECT_EQ(bare->GetExtraPets(0), nullptr);
}

TEST_F(Companions, ProfessionAndSkinChangesRefreshTheExtraPets) {
    owner->SetAppearance(3);
    ClientPet* any = owner->CreateOnePet("pets/wolf.prefab", 0);
    ClientPet* own = owner->CreateOnePet("pets/sword.prefab", 105);
    ClientPet* other = owner->CreateOnePet("pets/bow.prefab", 106);
    EXPECT_TRUE(InUse(other));  // kept until the next refresh

    // With profession 105, the pets bound to 0 and 105 stay and the one bound to 106 goes. The new
    // path starts from the source path again, giving "wolf_skin5" rather than a second suffix
    // after "_skin3".
    owner->SetAppearance(5);  // the skin change runs the profession again
    EXPECT_FALSE(InUse(other));
    ASSERT_EQ(owner->GetExtraPets(0), any);
    ASSERT_EQ(owner->GetExtraPets(1), own);
    EXPECT_EQ(owner->GetExtraPets(2), nullptr);
    EXPECT_EQ(any->GetModelPath(), "pets/wolf_skin5.prefab");
    EXPECT_EQ(own->GetModelPath(), "pets/sword_skin5.prefab");

    owner->SetPlayerProfession(106);
    EXPECT_FALSE(InUse(own));
    EXPECT_TRUE(InUse(any));
    EXPECT_EQ(owner->GetExtraPets(0), any);
    EXPECT_EQ(owner->GetExtraPets(1), nullptr);
}

TEST_F(Companions, SoulIsATransparentGhostOfItsHero) {
    // The hero row is added before the soul is created, because the soul is expected to hold its
    // hero data straight away.
    Saroq::DataConfigManager::Instance()->AddConfigs("dicHero_HeroData", R"([{"nHeroId": 110}])");
    ClientPet* soul = owner->CreateSoul("heroes/110_ghost.prefab", 110, 2, 0.4f);
    ASSERT_NE(soul, nullptr);
    EXPECT_TRUE(soul->bIsSoul);
    EXPECT_EQ(soul->parentCharacter.get(), owner);
    EXPECT_TRUE(HangsUnder(soul, owner));
    EXPECT_EQ(soul->GetProfession(), 110u);
    EXPECT_EQ(soul->GetAppearance(), 2u);
    EXPECT_NE(soul->pbHeroData, nullptr);
    EXPECT_EQ(soul->GetModelPath(), "heroes/110_ghost.prefab");  // no skin rule for souls
    EXPECT_FLOAT_EQ(soul->GetTransparent(), 0.4f);
    EXPECT_FLOAT_EQ(soul->m_fPlayerAlpha, 0.4f);
    // Souls keep their own look when the owner fades.
    owner->SetTransparent(0.2f);
    EXPECT_FLOAT_EQ(soul->GetTransparent(), 0.4f);
}

TEST_F(Companions, DestroyingTheOwnerDestroysEveryCompanion) {
    ClientPet* pet = owner->CreateOnePet("pets/wolf.prefab", 0);
    ClientPet* soul = owner->CreateSoul("heroes/ghost.prefab", 110, 0, 0.5f);
    owner->pets.push_back(ClientPet::Get());
    ClientCharacter* heroPet = owner->pets.back();
    owner->DestoryR(0);
    // The element type is spelled out because the list mixes ClientCharacter and ClientPet
    // pointers, from which no common type could be deduced.
    for (ClientCharacter* u : std::initializer_list<ClientCharacter*>{heroPet, soul, pet})
        EXPECT_FALSE(InUse(u));
    EXPECT_TRUE(owner->extraPets.empty());
    EXPECT_TRUE(owner->souls.empty());
}

}  // namespace
