// A small rig for animation tests: model -> hip -> spine -> head, and clips built from linear or
// constant curves so a bone's value tells the clip time or which clip wrote it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/AnimationClip.h"
#include "engine/FrameLoop.h"
#include "engine/LegacyAnimation.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

class AnimationTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        model = SceneObject::create("model");
        hip = SceneObject::create("hip", model->transform())->transform();
        spine = SceneObject::create("spine", hip)->transform();
        head = SceneObject::create("head", spine)->transform();
    }

    // A clip whose bones' local x runs from 0 at time 0 to `length` at time `length` (x tells the
    // clip time), with the given wrap mode.
    AnimationClip* ramp(const std::string& name, float length = 1.0f, WrapMode wrap = WrapMode::Default) {
        AnimationClip* c = make(name);
        for (const char* path : {"hip", "hip/spine", "hip/spine/head"})
            c->setCurve(path, TransformProperty::PositionX, AnimationCurve::linear(0, 0, length, length));
        c->setWrapMode(wrap);
        return c;
    }
    // A clip holding every bone's local x at value over [0, length].
    AnimationClip* hold(const std::string& name, float value, float length = 1.0f,
                        WrapMode wrap = WrapMode::Loop) {
        AnimationClip* c = make(name);
        for (const char* path : {"hip", "hip/spine", "hip/spine/head"})
            c->setCurve(path, TransformProperty::PositionX, AnimationCurve::constant(0, length, value));
        c->setWrapMode(wrap);
        return c;
    }
    AnimationClip* make(const std::string& name) {
        clips.push_back(std::make_unique<AnimationClip>(name));
        return clips.back().get();
    }
    // One frame: starts, then the animation phase with delta.
    static void frame(float delta) { FrameLoop::step(delta); }

    SceneObject* model = nullptr;
    Transform* hip = nullptr;
    Transform* spine = nullptr;
    Transform* head = nullptr;
    std::vector<std::unique_ptr<AnimationClip>> clips;
};
