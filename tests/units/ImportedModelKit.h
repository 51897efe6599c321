#pragma once
// A small hero model written with the model-file writer and built into a template by the real
// importer: bones "Bip01" (root), "Bip01 Spine1" (body slot), "Bip01 Prop1" (weapon slot),
// "Bip01 R Hand" (right-hand slot) and "Bip01 Head", one action "idle" of 30 frames. Every bone
// sits 1 unit above its parent; Prop1 is turned a quarter turn about Y.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/SceneObject.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "tools/lib-x2writer/X2Writer.h"

namespace ImportedModelKit {

inline X2Writer::Model Hero() {
    X2Writer::Model m;
    m.leading = "hero";
    m.skinnedMesh = false;
    m.frameCount = 30;
    const char* names[] = {"Bip01", "Bip01 Spine1", "Bip01 Prop1", "Bip01 R Hand", "Bip01 Head"};
    const int parents[] = {-1, 0, 1, 1, 1};
    for (int b = 0; b < 5; ++b) {
        X2Writer::Bone bone;
        bone.parent = parents[b];
        bone.name = names[b];
        for (int f = 0; f < 30; ++f) {
            X2Writer::Key k;
            k.trans = {0, b == 0 ? 0.0f : 1.0f, 0};
            const float half = b == 2 ? 0.7853982f : 0.0f;  // Prop1: 90 degrees about Y
            k.quat = {0, std::sin(half), 0, std::cos(half)};
            bone.keys.push_back(k);
        }
        m.bones.push_back(bone);
    }
    m.actions = {{"idle", 0, 29, 0, 0, 0, 0}};
    return m;
}

// The template the importer builds (inactive, as the template cache keeps it).
inline SceneObject* Import(const X2Writer::Model& m, const std::string& path) {
    SceneObject* got = nullptr;
    bool done = false;
    XFILE::CVornPrefabManagerEngine::StartImPort("hero", path, X2Writer::Write(m), true,
                                                 [&](const std::string&, SceneObject* root) {
                                                     got = root;
                                                     done = true;
                                                 });
    for (int i = 0; i < 20 && !done; ++i) XFILE::CVornPrefabManagerEngine::Update();
    EXPECT_NE(got, nullptr);
    return got;
}

}  // namespace ImportedModelKit
