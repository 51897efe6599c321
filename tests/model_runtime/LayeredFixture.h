#pragma once
// Models for the layered animation tests: a hero with a spine whose subtree is the upper body
// (Bip01 > Bip01 Spine1 > Bip01 R Hand, and Bip01 > Bip01 L Thigh for the legs), written with the
// model-file writer and built by the real importer. Its four actions (idle, run, cast, wave; 30
// frames each) place every bone at (action number + 1) x 10 units along x from its parent, so the
// action that drives a bone reads back from its local x (the imported rest pose is idle's).
#include <cmath>
#include <string>

#include "engine/Animator.h"
#include "tests/model_runtime/ModelFixture.h"

class LayeredTest : public ModelRuntimeTest {
protected:
    enum Action { kIdle = 0, kRun = 1, kCast = 2, kWave = 3 };

    static X2Writer::Model LayeredHero() {
        X2Writer::Model m;
        m.leading = "hero";
        m.skinnedMesh = false;
        m.frameCount = 120;
        const char* names[] = {"Bip01", "Bip01 Spine1", "Bip01 R Hand", "Bip01 L Thigh"};
        const int parents[] = {-1, 0, 1, 0};
        const int depth[] = {1, 2, 3, 2};  // model files key bones in model space
        for (int b = 0; b < 4; ++b) {
            X2Writer::Bone bone;
            bone.parent = parents[b];
            bone.name = names[b];
            for (int f = 0; f < 120; ++f) {
                X2Writer::Key k;
                k.trans = {10.0f * float(depth[b] * (f / 30 + 1)), float(depth[b]), 0};
                bone.keys.push_back(k);
            }
            m.bones.push_back(bone);
        }
        m.actions = {{"idle", 0, 29, 0, 0, 0, 0},
                     {"run", 30, 59, 0, 0, 0, 0},
                     {"cast", 60, 89, 0, 0, 0, 0},
                     {"wave", 90, 119, 0, 0, 0, 0}};
        return m;
    }

    // An active copy of the imported template whose own legacy component is switched off, so only
    // what the test adds animates it.
    SceneObject* Bare() {
        SceneObject* c = SceneObject::copy(tpl);
        c->setActive(true);
        if (auto* a = c->get<LegacyAnimation>()) a->setEnabled(false);
        if (auto* m = c->get<CVornManager>()) m->setEnabled(false);
        return c;
    }

    // The imported clip of an action (the importer hands them to the model component's list).
    AnimationClip* Clip(const std::string& name) {
        for (const auto& a : tpl->get<CVornManager>()->_AniManeger)
            if (a._AniName == name) return a._Clip.get();
        return nullptr;
    }

    static Transform* Bone(SceneObject* o, const std::string& name) { return o->transform()->findDeep(name); }
    // The action that drives the bone now (see above).
    int ActionAt(SceneObject* o, const std::string& name) {
        Transform* t = Bone(o, name);
        if (!t) return -2;
        // The importer converts units: one step is the hand's local x in idle.
        const float unit = Clip("idle")
                               ->curve("Bip01/Bip01 Spine1/Bip01 R Hand", TransformProperty::PositionX)
                               ->evaluate(0.0f);
        return static_cast<int>(std::lround(t->localPosition().x / unit)) - 1;
    }
};
