#pragma once
// Drives the importer's section builders on one parsed model, without the template cache: the
// model is written with the model-file writer and read back by the reader, its textures are
// resolved to nodes with loaded textures (the texture step's result), the real bone builder makes
// the skeleton, and the test then runs the builder it checks. The shader catalogue is the fixture
// set of .shader files (the same files the demo pack carries).
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Material.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"
#include "engine/Texture.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "tests/model_format/X2TestSupport.h"
#include "tools/lib-x2writer/X2Writer.h"

namespace ImportTest {

using Engine_ = XFILE::CVornPrefabManagerEngine;

// Every shader of the fixture catalogue, made once per test.
inline std::vector<Shader*> LoadFixtureShaders() {
    static const std::map<std::string, ShaderPropertyType> types = {
        {"Float", ShaderPropertyType::Float},     {"Range", ShaderPropertyType::Range},
        {"Color", ShaderPropertyType::Color},     {"Vector", ShaderPropertyType::Vector},
        {"Texture", ShaderPropertyType::Texture}, {"Int", ShaderPropertyType::Int}};
    std::vector<Shader*> out;
    for (const auto& e :
         std::filesystem::directory_iterator(std::filesystem::path(GC_FIXTURES_DIR) / "shaders")) {
        if (e.path().extension() != ".shader") continue;
        std::ifstream in(e.path());
        std::stringstream ss;
        ss << in.rdbuf();
        rapidjson::Document d;
        d.Parse(ss.str().c_str());
        EXPECT_FALSE(d.HasParseError()) << e.path();
        if (d.HasParseError()) continue;
        std::vector<Shader::Property> props;
        for (const auto& p : d["properties"].GetArray())
            props.push_back({p["name"].GetString(), types.at(p["type"].GetString())});
        out.push_back(new Shader(d["name"].GetString(), d["renderQueue"].GetInt(), std::move(props)));
    }
    return out;
}

class BuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        Engine_::ResetForTests();
        shaders = LoadFixtureShaders();
    }
    void TearDown() override {
        DropImport();
        for (Shader* s : shaders) Object::destroyImmediate(s);
        for (Texture2D* t : textures) Object::destroyImmediate(t);
        Engine_::ResetForTests();
        Engine::reset();
    }

    // Reads `m` into a fresh import: texture nodes for every named texture (loaded, except those
    // listed in `missing`), the root object, and the bones when the model has a skeleton.
    void Import(const X2Writer::Model& m, const std::vector<int>& missing = {}) {
        DropImport();
        auto parsed = X2Test::Read(m);
        set = std::make_unique<XFILE::BuildingSetting>();
        set->pakName = "xmodel/effect/test.x2";
        set->baseName = "test";
        set->specialName = "effect/test";
        set->pVSrcMdx = std::move(parsed->model);
        mdx = set->pVSrcMdx.get();
        root = SceneObject::create("test");
        set->MainObj = root;
        if (mdx->m_textures) {
            const auto& names = mdx->m_textures->TexNameArray;
            set->_textureNodeLis.resize(names.size());
            for (size_t i = 0; i < names.size(); ++i) {
                if (names[i].szTexName.empty()) continue;
                std::string base = names[i].szTexName.substr(0, names[i].szTexName.rfind('.'));
                std::transform(base.begin(), base.end(), base.begin(), ::tolower);
                const std::string ext = names[i].szTexName.substr(names[i].szTexName.rfind('.') + 1);
                XFILE::NodeTexture node;
                node.name = base;
                node.AbsPath = "GameDependences/Art/XModel/comtexture/" + base + "." + ext;
                node._type = ext == "dds" ? XFILE::EngineTexType::DDS : XFILE::EngineTexType::TGA;
                node.loadfiish = true;
                if (std::find(missing.begin(), missing.end(), int(i)) == missing.end()) {
                    auto* tex = new Texture2D(base, 4, 4);
                    textures.push_back(tex);
                    node._Tex = tex;
                }
                set->_textureNodeLis[i] = node;
            }
        }
        if (mdx->m_skeleton) Engine_::XVornCreateBonesPrefab(mdx, set.get(), root);
    }

    void DropImport() {
        if (set)
            for (auto& a : set->_assets)
                if (Object* o = a.get()) Object::destroyImmediate(o);
        set.reset();
        mdx = nullptr;
        if (root) Object::destroyImmediate(root);
        root = nullptr;
    }

    // The first object named `name` at or below `from` (the root by default), inactive ones too.
    SceneObject* Find(const std::string& name, const SceneObject* from = nullptr) const {
        SceneObject* found = nullptr;
        (from ? from : root)->visitPreOrder(true, [&](const SceneObject* o) {
            if (o->name() == name) found = const_cast<SceneObject*>(o);
            return found == nullptr;
        });
        return found;
    }
    Texture2D* Tex(int id) const { return Engine_::GetTexture(set.get(), id); }

    LogCapture log;
    std::vector<Shader*> shaders;
    std::vector<Texture2D*> textures;
    std::unique_ptr<XFILE::BuildingSetting> set;
    XFILE::Reader::CVornMdx* mdx = nullptr;
    SceneObject* root = nullptr;
};

// A skeleton of `bones` bones in a chain (bone i's parent is i - 1), `frames` keys each at the
// origin, every key visible; bone names "bone0", "bone1", ...
inline void AddChain(X2Writer::Model& m, int bones, int frames) {
    m.frameCount = static_cast<uint32_t>(frames);
    for (int b = 0; b < bones; ++b) {
        X2Writer::Bone bone;
        bone.parent = b - 1;
        bone.name = "bone" + std::to_string(b);
        bone.keys.resize(static_cast<size_t>(frames));
        m.bones.push_back(bone);
    }
}

// One quad chunk (vertices 0-3 of the pool) with the given texture corners and positions.
inline void AddQuad(X2Writer::Model& m, const std::string& name, uint8_t kind,
                    const std::array<std::array<float, 3>, 4>& pos,
                    const std::array<std::array<float, 2>, 4>& uv, int32_t material = 0) {
    const auto base = static_cast<uint16_t>(m.vertices.size());
    for (int i = 0; i < 4; ++i) {
        X2Writer::Vertex v;
        v.pos = pos[size_t(i)];
        v.uv = uv[size_t(i)];
        v.bones = {0, 0, 0, 0};
        m.vertices.push_back(v);
    }
    const auto tri = static_cast<int32_t>(m.triangles.size());
    m.triangles.push_back({base, uint16_t(base + 1), uint16_t(base + 2)});
    m.triangles.push_back({base, uint16_t(base + 2), uint16_t(base + 3)});
    if (m.boneGroups.empty()) m.boneGroups = {{0}};
    X2Writer::Chunk c;
    c.name = name;
    c.material = material;
    c.kind = kind;
    c.visibleBone = 0;
    c.parts = {{base, 4, tri, 2, 0}};
    m.chunks.push_back(c);
}

}  // namespace ImportTest
