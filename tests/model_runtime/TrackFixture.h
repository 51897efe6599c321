#pragma once
// Parts of a built model made in code (a renderer with a material of the fixture shader set, the
// part marker and the track owner, as the importer lays them out) and a feeder that hands the
// tracks a frame of the model's timeline in each fixed step of the engine's frame loop, as the
// model component does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/Material.h"
#include "engine/MeshRenderer.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "model_runtime/CVornEffectManagerMesh.h"
#include "model_runtime/DisplayPart.h"
#include "tests/model_import/BuilderFixture.h"

namespace TrackTest {

// Calls `feed` with the next key in each fixed step.
class FrameFeeder : public Component {
    ENGINE_COMPONENT(FrameFeeder)
public:
    std::function<void(int32_t)> feed;
    std::vector<int32_t> keys;
    size_t next = 0;
    void onFixedStep() override {
        if (feed && next < keys.size()) feed(keys[next++]);
    }
};

class TrackFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        shaders = ImportTest::LoadFixtureShaders();
        // The feeder takes part in fixed steps once it has started.
        feeder_ = SceneObject::create("feeder")->add<FrameFeeder>();
        FrameLoop::step(0.02f);
    }
    void TearDown() override {
        for (Material* m : materials) Object::destroyImmediate(m);
        for (Shader* s : shaders) Object::destroyImmediate(s);
        Engine::reset();
    }

    Material* NewMaterial(const std::string& shader) {
        Shader* s = Shader::find(shader);
        EXPECT_NE(s, nullptr) << shader;
        materials.push_back(new Material(shader + ".mat", s));
        return materials.back();
    }
    // A part object as the importer builds it: mesh renderer, material, marker, then the owner.
    template <class R = MeshRenderer>
    SceneObject* MeshPart(const std::string& shader = "Kor/avmesh", const std::string& name = "part") {
        SceneObject* obj = SceneObject::create(name);
        obj->add<R>()->setSharedMaterial(NewMaterial(shader));
        obj->add<DisplayPart>();
        obj->add<CVornEffectManagerMesh>();
        return obj;
    }
    static CVornEffectManagerMesh& Owner(SceneObject* obj) { return *obj->get<CVornEffectManagerMesh>(); }
    // The part's own material, with its write log on from now.
    static Material* Logged(SceneObject* obj) {
        Material* m = obj->get<Renderer>()->material();
        m->setWriteLogging(true);
        m->clearWriteLog();
        return m;
    }
    static size_t Writes(const Material* m, const std::string& prop) {
        size_t n = 0;
        for (const std::string& w : m->writeLog()) n += w == prop;
        return n;
    }

    // One engine frame with one fixed step, the owner (or `feed`) given `key` in that step.
    void Frame(int32_t key) {
        feeder().keys.push_back(key);
        FrameLoop::step(0.02f);
    }
    // A frame without a key: the starts of new components run in it.
    void Settle() { FrameLoop::step(0.02f); }
    void Feed(std::function<void(int32_t)> f) { feeder().feed = std::move(f); }
    FrameFeeder& feeder() { return *feeder_; }

    std::vector<Shader*> shaders;
    std::vector<Material*> materials;
    LogCapture log;

private:
    FrameFeeder* feeder_ = nullptr;
};

}  // namespace TrackTest
