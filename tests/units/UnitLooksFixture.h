#pragma once
// Units from their real pool wearing a hero built by the real importer (two bones, one toon body
// posed by them, the hero material effect on the body, the fixture shader catalogue loaded).
// Attach() takes the steps of the model road's attach that the looks build on: the copy under the
// unit's root, the unit's model object and model component, the effect reset, the material set-up.
#include <cmath>
#include <string>
#include <vector>

#include "core/GlobalUpdateManager.h"
#include "engine/FrameLoop.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "engine/Transform.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "model_runtime/CVornManager.h"
#include "model_runtime/MatEffectBase.h"
#include "resources/AssetsManager.h"
#include "tests/model_import/BuilderFixture.h"
#include "tests/units/ClientCharacterFixture.h"
#include "tools/lib-x2writer/X2Writer.h"

class UnitLooksFixture : public ClientCharacterFixture {
protected:
    void SetUp() override {
        ClientCharacterFixture::SetUp();
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        shaders = ImportTest::LoadFixtureShaders();
    }
    void TearDown() override {
        ClientCharacterManager::Instance()->nOutLineWith = 0;
        ClientCharacterManager::Instance()->bOpenShadow = 1;
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        if (Saroq::XFileAssetManager::HasInstance()) Saroq::XFileAssetManager::Instance()->Destory();
        if (Saroq::AssetsManager::isCreate())
            Object::destroyImmediate(Saroq::AssetsManager::Instance()->sceneObject());
        ClientCharacterFixture::TearDown();
        for (Shader* s : shaders)
            if (s) Object::destroyImmediate(s);
    }

    // The body quad spans (0, 0)-(100, 100) in the file: its lower edge follows "Bip01", its
    // upper edge "Bip01 Spine1", which the actions slide along X by 5 file units a frame.
    static X2Writer::Model SkinnedHero() {
        X2Writer::Model m;
        m.leading = "hero";
        m.frameCount = 40;
        X2Writer::Material mt;
        mt.textureId = -1;
        mt.keys = {{}};
        m.materials = {mt};
        for (int b = 0; b < 2; ++b) {
            X2Writer::Bone bone;
            bone.parent = b - 1;
            bone.name = b == 0 ? "Bip01" : "Bip01 Spine1";
            for (int f = 0; f < 40; ++f) {
                X2Writer::Key k;
                k.trans = {b == 1 ? 5.0f * float(f) : 0.0f, 100.0f * float(b), 0};
                k.quat = {0, 0, 0, 1};
                bone.keys.push_back(k);
            }
            m.bones.push_back(bone);
        }
        m.actions = {{"idle", 0, 19, 0, 0, 0, 0}, {"run", 20, 39, 0, 0, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            X2Writer::Vertex v;
            v.pos = {float(i % 2) * 100.0f, float(i / 2) * 100.0f, 0};
            v.uv = {float(i % 2), float(i / 2)};
            v.bones = {uint8_t(i / 2), 0, 0, 0};
            m.vertices.push_back(v);
        }
        m.triangles = {{0, 1, 2}, {1, 3, 2}};
        m.boneGroups = {{0, 1}};
        X2Writer::Chunk c;
        c.name = "body";
        c.parts = {{0, 4, 0, 2, 0}};
        m.chunks = {c};
        return m;
    }

    // The hero template, imported once per test, with the hero material effect on its body.
    SceneObject* Template() {
        if (tpl) return tpl;
        bool done = false;
        XFILE::CVornPrefabManagerEngine::StartImPort("hero", "xmodel/heroes/hero.x2",
                                                     X2Writer::Write(SkinnedHero()), true,
                                                     [&](const std::string&, SceneObject* root) {
                                                         tpl = root;
                                                         done = true;
                                                     });
        for (int i = 0; i < 20 && !done; ++i) XFILE::CVornPrefabManagerEngine::Update();
        EXPECT_NE(tpl, nullptr);
        if (tpl) Skin(tpl)->sceneObject()->add<PlayerMatEffect>();
        return tpl;
    }
    // A started copy of the hero attached to the unit.
    CVornManager* Attach(ClientCharacter* u) {
        SceneObject* model = SceneObject::copy(Template());
        SceneObject* root = u->gameobject.get();
        EXPECT_NE(root, nullptr);
        model->transform()->setParent(root->transform(), false);
        model->setActive(true);
        u->_model = model;
        CVornManager* vm = model->get<CVornManager>();
        u->_vornmanager = vm;
        vm->ResetMatEffect();
        u->InitModelMaterial();
        Step();
        return vm;
    }
    static void Step(float dt = 0.02f) {
        Saroq::GlobalUpdateManager::bUpdate = true;
        FrameLoop::step(dt);
    }
    static SkinnedMeshRenderer* Skin(SceneObject* model) {
        auto all = model->getAllInChildren<SkinnedMeshRenderer>(true);
        EXPECT_EQ(all.size(), 1u);
        return all.empty() ? nullptr : all[0];
    }
    static Material* Body(ClientCharacter* u) { return Skin(u->_model.get())->material(); }
    static std::string BodyShader(ClientCharacter* u) { return Body(u)->shader()->name(); }
    static Transform* Spine(ClientCharacter* u) { return u->_model->transform()->findDeep("Bip01 Spine1"); }

    std::vector<Shader*> shaders;
    SceneObject* tpl = nullptr;
};
