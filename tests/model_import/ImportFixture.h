#pragma once
// The model-file road as a game runs it: model files in the streaming folder, the real download
// queue, the asset manager and the template cache, stepped frame by frame. Textures are served by
// the asset manager from assets it already holds (a held asset answers at once).
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "model_format/XFileAssetManager.h"
#include "resources/AssetsManager.h"
#include "tests/resources/ResourceFixture.h"
#include "tools/lib-x2writer/X2Writer.h"

class ImportFixture : public ResourceFixture {
protected:
    void SetUp() override {
        ResourceFixture::SetUp();
        ResetImporter();
    }
    void TearDown() override {
        ResetImporter();
        ResourceFixture::TearDown();
    }
    static void ResetImporter() {
        XFILE::CVornPrefabManagerEngine::ResetForTests();
        if (Saroq::XFileAssetManager::HasInstance()) Saroq::XFileAssetManager::Instance()->Destory();
        if (Saroq::AssetsManager::isCreate())
            Object::destroyImmediate(Saroq::AssetsManager::Instance()->sceneObject());
    }

    Saroq::XFileAssetManager& xf() { return *Saroq::XFileAssetManager::Instance(); }
    Saroq::AssetsManager& am() { return *Saroq::AssetsManager::Instance(); }

    void PutModel(const std::string& path, const X2Writer::Model& m) {
        std::vector<uint8_t> b = X2Writer::Write(m);
        WriteAll(Streaming(path), std::string(b.begin(), b.end()));
    }
    void PutBytes(const std::string& path, const std::string& bytes) { WriteAll(Streaming(path), bytes); }
    // An asset the asset manager holds under `path` (replacing what it held there).
    template <class T>
    T* Hold(const std::string& path, T* asset) {
        auto& slot = am().m_dicResInfos[path];
        if (slot) slot->Release();
        slot = Saroq::AssetsManager::ResInfo::Get(path, asset, "held");
        return asset;
    }
    Texture2D* HoldTexture(const std::string& path) { return Hold(path, new Texture2D(path, 2, 2)); }

    // One frame: the download queue, then the loader's update with the road on.
    void Frame() {
        Step();
        xf().OnUpdate(0.02f);
    }
    bool FramesUntil(const std::function<bool()>& cond, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && !cond(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return cond();
    }

public:
    // Two bones, 40 frames, three actions, two textures, one chunk, a box from (-50, -50, 0) to
    // (50, 50, 200).
    static X2Writer::Model SmallHero() {
        X2Writer::Model m;
        m.leading = "hero";
        m.flags = X2Writer::kDefaultFlags | X2Writer::kHasBBox;
        m.textures = {"Yanwu_3.PNG", "body.tga"};
        X2Writer::Material mt;
        mt.textureId = 1;
        mt.keys = {{}};
        m.materials = {mt};
        m.frameCount = 40;
        for (int b = 0; b < 2; ++b) {
            X2Writer::Bone bone;
            bone.parent = b - 1;
            bone.name = b == 0 ? "Bip01" : "Bip01_bone_dye";
            for (int f = 0; f < 40; ++f) {
                X2Writer::Key k;
                const float half = float(f) * 0.05f;
                k.trans = {10.0f * float(b), 5.0f * float(f), 0};
                k.quat = {0, std::sin(half), 0, std::cos(half)};
                bone.keys.push_back(k);
            }
            m.bones.push_back(bone);
        }
        m.actions = {
            {"stand", 0, 10, 0, 0, 0, 0}, {"ChuanSong", 20, 30, 0, 0, 0, 0}, {"over", 35, 50, 0, 0, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            X2Writer::Vertex v;
            v.pos = {float(i % 2) * 100.0f, float(i / 2) * 50.0f, 0};
            v.uv = {float(i % 2), float(i / 2)};
            v.color = 0x80FF0000u;
            v.weights = {1, 0, 0, 0};
            v.bones = {uint8_t(i % 2), 0, 0, 0};
            m.vertices.push_back(v);
        }
        m.triangles = {{0, 1, 2}, {1, 3, 2}};
        m.boneGroups = {{0, 1}};
        X2Writer::Chunk c;
        c.name = "body#10_hide";
        c.renderFlag = 8;
        c.visibleBone = 1;
        c.parts = {{0, 4, 0, 2, 0}};
        m.chunks = {c};
        m.bbox = {-50, -50, 0, 50, 50, 200};
        return m;
    }
};
