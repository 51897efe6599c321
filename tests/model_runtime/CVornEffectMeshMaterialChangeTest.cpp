// Material swaps of a skinned part (the tracks follow the new material) and timed float changes
// advanced by the engine's fixed step.
#include "model_runtime/CVornEffectMeshMaterialChange.h"

#include "engine/ComponentTypes.h"
#include "engine/Time.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/ModelRuntimeComponentTypes.h"
#include "tests/model_runtime/TrackFixture.h"

namespace {

using namespace TrackTest;
using Change = CVornEffectMeshMaterialChange;

class MaterialChange : public TrackFixture {
protected:
    // A skinned part with a dissolve track and both materials.
    SceneObject* Swappable() {
        SceneObject* obj = MeshPart<SkinnedMeshRenderer>("Kor/avmesh");
        Owner(obj)._dissolve.emplace()._Dissolve = {0.1f, 0.2f, 0.3f, 0.4f};
        auto* change = obj->add<Change>();
        change->_Mats[0] = obj->get<Renderer>()->sharedMaterial();
        second = NewMaterial("Kor/avmesh");
        second->setFloat("_stencil", 1);
        change->_Mats[1] = second;
        return obj;
    }
    Material* second = nullptr;
};

TEST_F(MaterialChange, TheDissolveKeysActOnTheSecondMaterialFromTheNextFrame) {
    SceneObject* obj = Swappable();
    Settle();
    Feed([obj](int32_t k) { Owner(obj).FrameUpdate(k); });
    Frame(1);
    Material* first = obj->get<Renderer>()->material();
    EXPECT_FLOAT_EQ(first->getFloat("_dissolve"), 0.2f);

    Material* own = obj->get<Change>()->ChangeMaterials(Change::StencilOut);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own, obj->get<Renderer>()->material());
    EXPECT_FLOAT_EQ(own->getFloat("_stencil"), 1);  // a copy of the second material
    own->setWriteLogging(true);
    Frame(1);  // the same key: written once on the new material, which never had it
    EXPECT_FLOAT_EQ(own->getFloat("_dissolve"), 0.2f);
    Frame(3);
    EXPECT_FLOAT_EQ(own->getFloat("_dissolve"), 0.4f);
    EXPECT_EQ(own->writeLog(), (std::vector<std::string>{"_dissolve", "_dissolve"}));
    EXPECT_FLOAT_EQ(first->getFloat("_dissolve"), 0.2f);   // the old copy is left alone
    EXPECT_FLOAT_EQ(second->getFloat("_dissolve"), 0.0f);  // the shared second material too

    // Back to the mesh's own material.
    Material* back = obj->get<Change>()->ChangeMaterials(Change::eNormal);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, own);
    EXPECT_FLOAT_EQ(back->getFloat("_stencil"), 0);
    Frame(2);
    EXPECT_FLOAT_EQ(back->getFloat("_dissolve"), 0.3f);
}

TEST_F(MaterialChange, TheModelComponentSwapsEveryActivePart) {
    SceneObject* root = SceneObject::create("model");
    SceneObject* part = Swappable();
    part->transform()->setParent(root->transform(), false);
    auto* model = root->add<CVornManager>();
    Settle();
    CVornManager::StrMatChange f;
    f._key = "_tile_speed";
    f._type = CVornManager::efloat;
    f._fValue = 2.5f;
    CVornManager::StrMatChange missing = f;
    missing._key = "_no_such_property";
    model->ChangeMaterials(Change::StencilOut, {f, missing});
    Material* own = part->get<Renderer>()->material();
    EXPECT_FLOAT_EQ(own->getFloat("_stencil"), 1);
    EXPECT_FLOAT_EQ(own->getFloat("_tile_speed"), 2.5f);
    EXPECT_FLOAT_EQ(own->getFloat("_no_such_property"), 0.0f);
    // An inactive part is left alone.
    part->setActive(false);
    model->ChangeMaterials(Change::eNormal, {});
    EXPECT_EQ(part->get<Renderer>()->material(), own);
}

TEST_F(MaterialChange, BadIndicesAndMissingPiecesAnswerNone) {
    SceneObject* obj = Swappable();
    auto* change = obj->get<Change>();
    Material* before = obj->get<Renderer>()->sharedMaterial();
    for (int32_t index : {-1, 2, 99}) EXPECT_EQ(change->ChangeMaterials(index), nullptr) << index;
    change->_Mats[1] = WeakRef<Material>();
    EXPECT_EQ(change->ChangeMaterials(Change::StencilOut), nullptr);
    EXPECT_EQ(obj->get<Renderer>()->sharedMaterial(), before);
    // A mesh renderer is not a skinned one.
    SceneObject* flat = MeshPart("Kor/avmesh", "flat");
    auto* c2 = flat->add<Change>();
    c2->_Mats[0] = NewMaterial("Kor/avmesh");
    EXPECT_EQ(c2->ChangeMaterials(Change::eNormal), nullptr);
}

TEST_F(MaterialChange, TimedChangesFollowGameTime) {
    SceneObject* obj = Swappable();
    auto* change = obj->get<Change>();
    Settle();
    Material* m = obj->get<Renderer>()->material();
    const float now = Time::time();
    // The first ends within the next step; the second runs on (both are written in that step).
    change->pushTask({"_a", now - 1.0f, now + 0.01f, 0.0f, 1.0f});
    change->pushTask({"_b", now, now + 0.2f, 0.0f, 10.0f});
    EXPECT_EQ(change->_taskcount, 2);
    Settle();
    EXPECT_FLOAT_EQ(m->getFloat("_a"), 1.0f);
    EXPECT_NEAR(m->getFloat("_b"), 1.0f, 1e-4);  // 0.02 s of 0.2 s
    EXPECT_EQ(change->_taskcount, 1);
    for (int i = 0; i < 4; ++i) Settle();
    EXPECT_NEAR(m->getFloat("_b"), 5.0f, 1e-3);
    for (int i = 0; i < 6; ++i) Settle();
    EXPECT_FLOAT_EQ(m->getFloat("_b"), 10.0f);
    EXPECT_EQ(change->_taskcount, 0);
    EXPECT_TRUE(change->_changelist.empty());
    // A task without a span jumps to its end; clearing drops what waits.
    change->pushTask({"_c", Time::time(), Time::time(), 3.0f, 7.0f});
    change->pushTask({"_d", Time::time() + 5, Time::time() + 6, 3.0f, 7.0f});
    Settle();
    EXPECT_FLOAT_EQ(m->getFloat("_c"), 7.0f);
    EXPECT_FLOAT_EQ(m->getFloat("_d"), 3.0f);  // not begun: its start value
    change->clearTask();
    EXPECT_EQ(change->_taskcount, 0);
    EXPECT_TRUE(change->_changelist.empty());
}

using MaterialChangeTemplate = TrackFixture;

TEST_F(MaterialChangeTemplate, BundleTemplatesCarryTheTwoMaterials) {
    ModelRuntimeComponentTypes::Register();
    const ComponentTypes::Factory* f = ComponentTypes::find("CVornEffectMeshMaterialChange");
    ASSERT_NE(f, nullptr);
    Material* normal = NewMaterial("Kor/avmesh");
    Material* stencil = NewMaterial("Kor/bbrd");
    TemplateContext ctx;
    ctx.resolveAsset = [&](const std::string& name) -> Object* {
        return name == "normal.mat" ? normal : name == "stencil.mat" ? stencil : nullptr;
    };
    PropertyBag bag;
    bag.items.emplace_back();
    bag.items.back().name = "_Mats";
    bag.items.back().type = TemplatePropertyType::StringList;
    bag.items.back().strings = {"normal.mat", "stencil.mat", "extra.mat"};
    std::unique_ptr<Component> made = (*f)(bag, ctx);
    auto* change = static_cast<Change*>(made.get());
    EXPECT_EQ(change->_Mats[0].get(), normal);
    EXPECT_EQ(change->_Mats[1].get(), stencil);
    EXPECT_TRUE(log.contains(LogType::Warning, "only the first 2"));
    bag.items.back().strings = {"normal.mat", "missing.mat"};
    made = (*f)(bag, ctx);
    EXPECT_EQ(static_cast<Change*>(made.get())->_Mats[1].get(), nullptr);
    EXPECT_TRUE(log.contains(LogType::Warning, "\"missing.mat\" is not loaded"));
}

}  // namespace
