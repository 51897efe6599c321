// Attach points of a unit on a model built by the importer, and the fall-backs from its size.
#include <gtest/gtest.h>

#include <cmath>

#include "battle/BattleCGameInterfaceManager.h"
#include "core/eEffectBindPart.h"
#include "engine/FrameLoop.h"
#include "engine/Transform.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/CVornManager.h"
#include "tests/units/ClientCharacterFixture.h"
#include "tests/units/ImportedModelKit.h"

namespace {

// Checks where effects attach to a unit, and how they are turned there, first with no model and
// then with an imported one. SetUp gives one unit fixed sizes and a position, so expected points
// can be worked out by hand: centre height 0.8 x 1.5 = 1.2, head 1.3 x 2 = 2.6, both over (10, 0,
// 20). AttachModel then puts a copied model under that unit, and the same queries are compared
// with the transforms its CVornManager returns. The terrain height and the asset singletons are
// shared by the whole process, so they are reset around each test.
class ClientCharacterAttachTest : public ClientCharacterFixture {
protected:
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        unit = Take();
        unit->SetModelHight(2);
        unit->SetCenterPosition(0, 0.8f, 0);
        unit->SetModelObjScale(1.5f);
        unit->InitModelRoot();
        unit->SetPosition(10.0f, 0.0f, 20.0f);
        Saroq::BattleCGameInterfaceManager::_terrainheight = 0;
    }
    void TearDown() override {
        Saroq::BattleCGameInterfaceManager::_terrainheight = 0;
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        // Asks HasInstance first, so teardown touches the asset manager only when a test brought
        // one into being.
        if (Saroq::XFileAssetManager::HasInstance()) Saroq::XFileAssetManager::Instance()->Destory();
        ClientCharacterFixture::TearDown();
    }
    // The imported model as the unit's model, under its root at the unit's position.
    CVornManager* AttachModel() {
        // The import yields a template; the unit gets a copy of it, and only that copy is
        // parented, activated and stepped.
        SceneObject* tpl = ImportedModelKit::Import(ImportedModelKit::Hero(), "xmodel/heroes/hero.x2");
        SceneObject* copy = SceneObject::copy(tpl);
        copy->transform()->setParent(unit->GetGameObject()->transform(), false);
        copy->setActive(true);
        FrameLoop::step(1.0f / 30);
        // The unit's fields are filled by hand here, which is why the callers can compare its
        // answers with this very manager.
        unit->_model = copy;
        unit->_vornmanager = copy->get<CVornManager>();
        return copy->get<CVornManager>();
    }
    // Compares per axis with a tolerance of 1e-4, since the points come from float sums and
    // products.
    static void Near(const Vector3& got, const Vector3& want) {
        EXPECT_NEAR(got.x, want.x, 1e-4f);
        EXPECT_NEAR(got.y, want.y, 1e-4f);
        EXPECT_NEAR(got.z, want.z, 1e-4f);
    }
    ClientCharacter* unit = nullptr;
};

TEST_F(ClientCharacterAttachTest, WithoutAModelEverySlotFallsBackToTheUnitsSize) {
    // Only the Foot and Spray slots use this offset: (10, 0, 20) plus (0.5, 0.2, -0.5) gives Foot
    // (10.5, 0.2, 19.5). Spray takes x and z the same way but swaps the height for a ground height
    // of 0.01.
    unit->_bindposition = {0.5f, 0.2f, -0.5f};
    struct Case {
        int slot;
        bool local;
        Vector3 want;
    } cases[] = {
        {eEffectBindPart_Body, false, {10, 1.2f, 20}},  // centre 0.8 x model-object scale 1.5
        {eEffectBindPart_Body, true, {0, 1.2f, 0}},
        {eEffectBindPart_RightHand, false, {10, 1.2f, 20}},
        {eEffectBindPart_Head, false, {10, 2.6f, 20}},  // 1.3 model heights
        {eEffectBindPart_Head, true, {0, 2.6f, 0}},
        {eEffectBindPart_Foot, false, {10.5f, 0.2f, 19.5f}},
        {eEffectBindPart_Foot, true, {0.5f, 0.2f, -0.5f}},
        {eEffectBindPart_Spray, false, {10.5f, 0.01f, 19.5f}},
        {eEffectBindPart_Weapon, false, {10, 1.2f, 20}},
        {eEffectBindPart_Bone, false, {10, 1.2f, 20}},
        {42, false, {10, 1.2f, 20}},
    };
    // The bone name goes in with each slot to show that it changes nothing while no model is
    // attached; slot 42, which has no case of its own, ends at the centre height too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Near(unit->GetBindPosition(c.slot, "Bip01 Head", c.local), c.want);
    }
    unit->SetScale(2);  // the head follows the unit scale through the model height
    Near(unit->GetBindPosition(eEffectBindPart_Head, "", false), {10, 5.2f, 20});
    EXPECT_EQ(unit->FindBoneId("Bip01 Head"), nullptr);
    EXPECT_EQ(unit->GetBoneTransform("Bip01 Head"), nullptr);
}

// The floor for ground points is the terrain height plus 0.01. With terrain at 0.5, an offset of
// 0.2 is lifted to 0.51, while 0.7 is already higher and stays. Spray ignores the 0.7 and sits on
// the floor value itself.
TEST_F(ClientCharacterAttachTest, TheGroundPointStaysAboveTheTerrain) {
    Saroq::BattleCGameInterfaceManager::_terrainheight = 0.5f;
    unit->_bindposition = {0, 0.2f, 0};
    Near(unit->GetBindPosition(eEffectBindPart_Foot, "", false), {10, 0.51f, 20});
    unit->_bindposition = {0, 0.7f, 0};
    Near(unit->GetBindPosition(eEffectBindPart_Foot, "", false), {10, 0.7f, 20});
    Near(unit->GetBindPosition(eEffectBindPart_Spray, "", false), {10, 0.51f, 20});
}

TEST_F(ClientCharacterAttachTest, TheImportedModelAnswersItsSlotsAndBones) {
    CVornManager* vm = AttachModel();
    // The ASSERT checks end the test on a null, so the dereferences below them are not reached.
    ASSERT_NE(vm, nullptr);
    ASSERT_NE(vm->GetBindPart(eEffectBindPart_Body), nullptr);
    ASSERT_NE(vm->GetBindPart(eEffectBindPart_Weapon), nullptr);
    // The expected points are read from the model's own transforms, not written as numbers, so the
    // test follows the importer's skeleton.
    const Vector3 spine = vm->GetBindPart(eEffectBindPart_Body)->position();
    Near(unit->GetBindPosition(eEffectBindPart_Body, "", false), spine);
    Near(unit->GetBindPosition(eEffectBindPart_Body, "", true), spine);  // world even when local is asked
    Near(unit->GetBindPosition(eEffectBindPart_RightHand, "", false),
         vm->GetBindPart(eEffectBindPart_RightHand)->position());
    Transform* head = vm->GetBondTransByName("Bip01 Head");
    ASSERT_NE(head, nullptr);
    Near(unit->GetBindPosition(eEffectBindPart_Bone, "Bip01 Head", false), head->position());
    // A bone the model lacks falls back to the centre height.
    Near(unit->GetBindPosition(eEffectBindPart_Bone, "Bip01 Tail", false), {10, 1.2f, 20});
    // Weapon: the centre height for the position, the attach transform for the rotation.
    Near(unit->GetBindPosition(eEffectBindPart_Weapon, "", false), {10, 1.2f, 20});
    const Quaternion prop = vm->GetBindPart(eEffectBindPart_Weapon)->rotation();
    const Quaternion got = unit->GetBindRotation(eEffectBindPart_Weapon, "");
    // q and -q are the same rotation, so the check takes the absolute dot product of the two unit
    // quaternions, which is 1 when they agree whatever the sign.
    EXPECT_NEAR(std::fabs(got.x * prop.x + got.y * prop.y + got.z * prop.z + got.w * prop.w), 1, 1e-4f);
    // A quarter turn about y has y = sin 45 degrees, about 0.707. Were the attach rotation the
    // identity, the check above could pass without the attach transform being used.
    EXPECT_GT(std::fabs(prop.y), 0.5f);  // the quarter turn is really there
    // Head has no attach rotation: the root's.
    unit->GetGameObject()->transform()->setRotation(Quaternion::euler(0, 30, 0));
    const Quaternion root = unit->GetGameObject()->transform()->rotation();
    const Quaternion h = unit->GetBindRotation(eEffectBindPart_Head, "");
    EXPECT_NEAR(std::fabs(h.x * root.x + h.y * root.y + h.z * root.z + h.w * root.w), 1, 1e-4f);
    EXPECT_EQ(unit->FindBoneId("Bip01 Head"), head);
    // Bone names are matched with their case, so the lower-case spelling finds nothing.
    EXPECT_EQ(unit->FindBoneId("bip01 head"), nullptr);
    EXPECT_EQ(unit->GetBoneTransform("Bip01 Head"), head);
    EXPECT_EQ(unit->GetBoneTransform("Bip01 Tail"), nullptr);
}

// Uses a second unit straight from Take(), with no model attached and no rotation set by the test;
// the Body slot must then answer with w exactly 1 and y exactly 0.
TEST_F(ClientCharacterAttachTest, WithoutARootTheRotationIsTheIdentity) {
    ClientCharacter* bare = Take();
    const Quaternion q = bare->GetBindRotation(eEffectBindPart_Body, "");
    EXPECT_EQ(q.w, 1);
    EXPECT_EQ(q.y, 0);
}

}  // namespace
