// Picking a unit with a ray: the living enemy of the main role whose collider is met first.
#include "ClientCharacterManagerFixture.h"
#include "engine/Collider.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "units/ClientRole.h"

namespace {

class Pick : public RegistryFixture {
protected:
    // A registered unit of `side` whose root is named `name`, with a unit box collider on `layer`
    // at (0, 0, z) under its root.
    ClientCharacter* Unit(uint32_t id, uint16_t side, const std::string& name, float z, int layer = 8) {
        ClientCharacter* u = m->GetOrCreateClientCharacter(id, 0x01);
        u->SetPlayerSide(side);
        SceneObject* root = u->GetGameObject();
        root->setName(name);
        SceneObject* body = SceneObject::create("body", root->transform());
        body->transform()->setLocalPosition(Vector3(0, 0, z));
        body->setLayer(layer);
        body->add<BoxCollider>();
        return u;
    }
    ClientCharacter* Cast(float fromZ = -10) { return m->GetRayCastCharacter(Ray({0, 0, fromZ}, {0, 0, 1})); }
};

TEST_F(Pick, FirstLivingEnemyAlongTheRayOnTheUnitLayer) {
    m->GetMainRole()->SetPlayerSide(1);
    Unit(30, 2, "near_30", 1, 0);  // not on the unit layer
    Unit(22, 1, "ally_22", 3);     // own side
    ClientCharacter* named = Unit(21, 2, "hero_21", 5);
    ClientCharacter* bare = Unit(23, 2, "tower", 8);  // no id in its name: found by its root
    EXPECT_EQ(Cast(), named);
    named->SetDead(true);
    EXPECT_EQ(Cast(), bare);
    EXPECT_EQ(Cast(-95), nullptr);  // all beyond the pick distance
    bare->SetDead(true);
    EXPECT_EQ(Cast(), nullptr);
}

TEST_F(Pick, NamesThatDoNotParseOrNameNoUnitPickNothing) {
    m->GetMainRole()->SetPlayerSide(1);
    Unit(40, 2, "hero_4x", 2);  // "4x" is no id
    Unit(41, 2, "hero_99", 3);  // 99 is not registered
    Unit(42, 2, "hero_", 4);    // empty id: 0, the main role itself
    EXPECT_EQ(Cast(), nullptr);
    // Only five hits are looked at.
    for (uint32_t i = 0; i < 3; ++i) Unit(50 + i, 2, "x_" + std::to_string(60 + i), 0.5f + i * 0.1f);
    ClientCharacter* far = Unit(43, 2, "hero_43", 6);
    EXPECT_EQ(Cast(), nullptr);
    (void)far;
}

}  // namespace
