#pragma once
// A skinned hero built by the real importer (two bones, one toon-shaded body mesh posed by them),
// spawned as the template cache hands copies out, with the fixture shader catalogue loaded and the
// material effect a hero template carries added to the body.
#include <cmath>
#include <string>
#include <vector>

#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/Renderer.h"
#include "engine/Shader.h"
#include "engine/SkinnedMeshRenderer.h"
#include "model_runtime/MatEffectBase.h"
#include "resources/AssetsManager.h"
#include "tests/model_import/BuilderFixture.h"
#include "tests/model_runtime/ModelFixture.h"

class LooksFixture : public ModelRuntimeTest {
protected:
    void SetUp() override {
        ModelRuntimeTest::SetUp();
        shaders = ImportTest::LoadFixtureShaders();
    }
    void TearDown() override {
        if (Saroq::AssetsManager::isCreate())
            Object::destroyImmediate(Saroq::AssetsManager::Instance()->sceneObject());
        ModelRuntimeTest::TearDown();
        for (Shader* s : shaders)
            if (s) Object::destroyImmediate(s);
    }

    // Bones "Bip01" and "Bip01 Spine1" (100 units above), 40 frames, actions "idle" and "run";
    // the spine bone swings along X by 5 units a frame. The body is a quad from (0, 0) to
    // (100, 100): its lower edge follows the root bone, its upper edge the spine bone.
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
            v.weights = {1, 0, 0, 0};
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

    std::vector<Shader*> shaders;
};
