#pragma once
// The imported model the model-frame benchmarks drive by the hundred: 20 bones in a chain, 300
// frames, five actions of 60 frames each, written by the .x2 writer and built by the real importer.
// One definition, so the benchmarks measure the same model and a battle benchmark can reuse it.
#include <array>
#include <cmath>
#include <string>

#include "engine/SceneObject.h"
#include "model_format/CVornPrefabManagerEngine.h"
#include "tools/lib-x2writer/X2Writer.h"

namespace BenchModels {

constexpr int kBones = 20;
constexpr int kFrames = 300;
constexpr int kActionFrames = 60;
using Actions = std::array<const char*, 5>;

// The model: each bone turns about its up axis at its own rate, so blends and fades move poses.
inline X2Writer::Model Model(const std::string& leading, const Actions& actions) {
    X2Writer::Model m;
    m.leading = leading;
    m.skinnedMesh = false;
    m.frameCount = kFrames;
    for (int b = 0; b < kBones; ++b) {
        X2Writer::Bone bone;
        bone.parent = b - 1;
        bone.name = "Bip01 bone" + std::to_string(b);
        for (int f = 0; f < kFrames; ++f) {
            X2Writer::Key k;
            k.trans = {0, 5.0f, 0};
            const float half = float(f) * 0.01f * float(b % 3 + 1);
            k.quat = {0, std::sin(half), 0, std::cos(half)};
            bone.keys.push_back(k);
        }
        m.bones.push_back(bone);
    }
    for (int a = 0; a < int(actions.size()); ++a)
        m.actions.push_back(
            {actions[size_t(a)], a * kActionFrames, a * kActionFrames + kActionFrames - 1, 0, 0, 0, 0});
    return m;
}

// Imports the model under `name` from `path` and answers its template, or null when the import
// gives nothing within a few importer ticks.
inline SceneObject* Import(const std::string& name, const std::string& path, const Actions& actions) {
    SceneObject* got = nullptr;
    XFILE::CVornPrefabManagerEngine::StartImPort(name, path, X2Writer::Write(Model(name, actions)), true,
                                                 [&](const std::string&, SceneObject* r) { got = r; });
    for (int i = 0; i < 20 && !got; ++i) XFILE::CVornPrefabManagerEngine::Update();
    return got;
}

}  // namespace BenchModels
