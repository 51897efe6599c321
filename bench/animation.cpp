// Animation costs, each against a plain baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/AnimationClip.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/LegacyAnimation.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace {

constexpr int kBones = 60;
constexpr int kCurvesPerBone = 10;
constexpr int kKeys = 30;
constexpr float kFrame = 0.03333f;  // the model importer's key spacing

const TransformProperty kProps[kCurvesPerBone] = {TransformProperty::PositionX, TransformProperty::PositionY,
                                                  TransformProperty::PositionZ, TransformProperty::RotationX,
                                                  TransformProperty::RotationY, TransformProperty::RotationZ,
                                                  TransformProperty::RotationW, TransformProperty::ScaleX,
                                                  TransformProperty::ScaleY,    TransformProperty::ScaleZ};

std::string boneName(int i) {
    return "b" + std::to_string(i);
}

// A skeleton of kBones below root: bone i hangs under bone (i - 1) / 2, a balanced tree.
std::vector<Transform*> buildSkeleton(SceneObject* root, std::vector<std::string>& paths) {
    std::vector<Transform*> bones;
    paths.clear();
    for (int i = 0; i < kBones; ++i) {
        Transform* parent = i == 0 ? root->transform() : bones[(i - 1) / 2];
        bones.push_back(SceneObject::create(boneName(i), parent)->transform());
        paths.push_back(i == 0 ? boneName(0) : paths[(i - 1) / 2] + "/" + boneName(i));
    }
    return bones;
}

// Keys with general (non-zero, unequal) tangents, so neither side takes a short cut; or, with
// flat, tangents 0 as the model importer makes them.
std::vector<std::vector<Keyframe>> makeKeys(uint32_t seed, bool flat = false) {
    Random::seed(seed);
    std::vector<std::vector<Keyframe>> curves(kBones * kCurvesPerBone);
    for (auto& keys : curves)
        for (int k = 0; k < kKeys; ++k) {
            const float v = Random::range(-1.0f, 1.0f);
            const float in = Random::range(-2.0f, 2.0f), out = Random::range(-2.0f, 2.0f);
            keys.push_back({k * kFrame, v, flat ? 0.0f : in, flat ? 0.0f : out});
        }
    return curves;
}

std::unique_ptr<AnimationClip> makeClip(const std::string& name, const std::vector<std::string>& paths,
                                        const std::vector<std::vector<Keyframe>>& keys) {
    auto clip = std::make_unique<AnimationClip>(name);
    for (int b = 0; b < kBones; ++b)
        for (int c = 0; c < kCurvesPerBone; ++c)
            clip->setCurve(paths[b], kProps[c], AnimationCurve(keys[b * kCurvesPerBone + c]));
    clip->setWrapMode(WrapMode::Loop);
    return clip;
}

// The baseline: each curve's keys as plain structs, a binary search and the Hermite formula per
// curve, results into a float array.
float plainEvaluate(const std::vector<Keyframe>& keys, float t) {
    auto hi =
        std::upper_bound(keys.begin(), keys.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
    if (hi == keys.begin()) return keys.front().value;
    if (hi == keys.end()) return keys.back().value;
    const Keyframe& a = *(hi - 1);
    const Keyframe& b = *hi;
    const float dt = b.time - a.time, u = (t - a.time) / dt, u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * dt * a.outTangent +
           (-2 * u3 + 3 * u2) * b.value + (u3 - u2) * dt * b.inTangent;
}

float nextTime(float t) {
    t += 0.0173f;
    return t > (kKeys - 1) * kFrame ? t - (kKeys - 1) * kFrame : t;
}

// One 60-bone clip evaluated into transforms, by the legacy component (time advance, layered
// blend, writes) and by ClipBinding (sample into a pose buffer, then write), interleaved with the
// plain loop over the same keys: read ratio (target 1.5) and ratio_clip.
void BM_ClipEvaluate_RatioInterleaved(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Engine::reset();
    SceneObject* model = SceneObject::create("model");
    std::vector<std::string> paths;
    buildSkeleton(model, paths);
    const auto keys = makeKeys(7);
    auto clip = makeClip("run", paths, keys);
    auto* anim = model->add<LegacyAnimation>();
    anim->setPlayAutomatically(false);
    ClipState* s = anim->addClip(clip.get());
    anim->play("run");
    const ClipBinding binding(*clip, model->transform());
    ClipPose pose;
    std::vector<float> out(keys.size());
    constexpr int kBatch = 16;
    double engineNs = 0, clipNs = 0, plainNs = 0;
    float t = 0.0f;
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            t = nextTime(t);
            s->setTime(t);
            anim->sample();
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            t = nextTime(t);
            clip->sample(t, pose);
            binding.apply(pose);
        }
        auto t2 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            t = nextTime(t);
            for (size_t c = 0; c < keys.size(); ++c) out[c] = plainEvaluate(keys[c], t);
            benchmark::DoNotOptimize(out.data());
            benchmark::ClobberMemory();
        }
        auto t3 = Clock::now();
        engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        clipNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        plainNs += std::chrono::duration<double, std::nano>(t3 - t2).count();
    }
    const double n = static_cast<double>(state.iterations()) * kBatch;
    state.counters["engine_ns"] = engineNs / n;
    state.counters["clip_ns"] = clipNs / n;
    state.counters["plain_ns"] = plainNs / n;
    state.counters["ratio"] = engineNs / plainNs;
    state.counters["ratio_clip"] = clipNs / plainNs;
    Engine::reset();
}
BENCHMARK(BM_ClipEvaluate_RatioInterleaved);

// 200 models, each cross-fading between two shared 60-bone clips every frame: one whole frame of
// the loop. Read ms_per_frame (goal: under 0.5). Argument 0: general tangents; 1: tangents 0, as
// model files give them.
void BM_CrossFade200Models(benchmark::State& state) {
    Engine::reset();
    SceneObject* tmpl = SceneObject::create("hero");
    std::vector<std::string> paths;
    buildSkeleton(tmpl, paths);
    const bool flat = state.range(0) == 1;
    auto run = makeClip("run", paths, makeKeys(1, flat));
    auto idle = makeClip("idle", paths, makeKeys(2, flat));
    auto* a = tmpl->add<LegacyAnimation>();
    a->setPlayAutomatically(false);
    a->addClip(run.get());
    a->addClip(idle.get());
    tmpl->setActive(false);
    std::vector<LegacyAnimation*> models;
    for (int m = 0; m < 200; ++m) {
        SceneObject* copy = SceneObject::copy(tmpl);
        copy->setActive(true);
        models.push_back(copy->get<LegacyAnimation>());
    }
    FrameLoop::step(0.0f);
    int frame = 0;
    double ns = 0;
    for (auto _ : state) {
        // Every 30 frames each model turns to the other clip over 0.5 s: both always blend.
        if (frame++ % 30 == 0)
            for (LegacyAnimation* m : models) m->crossFade(frame % 60 == 1 ? "idle" : "run", 0.5f);
        auto t0 = std::chrono::steady_clock::now();
        FrameLoop::step(1.0f / 60.0f);
        ns += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count();
    }
    state.counters["ms_per_frame"] = ns / 1e6 / static_cast<double>(state.iterations());
    Engine::reset();
}
BENCHMARK(BM_CrossFade200Models)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Key storage of a hero-sized clip set as the model importer makes it: 60 bones, ten curves each,
// 40 actions of 30 to 60 frames (tangents 0, keys every 0.03333 s), each sampled once so its keys
// sit in the sampling layout. Read bytes_per_key against 16 (a plain key of four floats);
// bytes_per_key_all adds every curve's and track's own header.
void BM_KeyStorage_HeroClipSet(benchmark::State& state) {
    Engine::reset();
    std::vector<std::string> paths;
    for (int i = 0; i < kBones; ++i)
        paths.push_back(i == 0 ? boneName(0) : paths[(i - 1) / 2] + "/" + boneName(i));
    std::vector<std::unique_ptr<AnimationClip>> clips;
    double keys = 0, bytes = 0, headers = 0;
    for (auto _ : state) {
        clips.clear();
        keys = bytes = headers = 0;
        Random::seed(3);
        for (int action = 0; action < 40; ++action) {
            const int frames = 30 + (action * 7) % 31;
            auto clip = std::make_unique<AnimationClip>("action" + std::to_string(action));
            std::vector<Keyframe> k(frames);
            for (int b = 0; b < kBones; ++b)
                for (int c = 0; c < kCurvesPerBone; ++c) {
                    for (int f = 0; f < frames; ++f) k[f] = {f * kFrame, Random::range(-1.0f, 1.0f), 0, 0};
                    clip->setCurve(paths[b], kProps[c], AnimationCurve(k));
                }
            ClipPose pose;
            clip->sample(0.0f, pose);
            keys += static_cast<double>(clip->keyCount());
            bytes += clip->keyStorageBytes();
            headers += static_cast<double>(clip->curves().capacity() * sizeof(AnimationCurve) +
                                           clip->tracks().capacity() * sizeof(ClipTrack));
            for (const ClipTrack& t : clip->tracks()) headers += static_cast<double>(t.path.capacity());
            clips.push_back(std::move(clip));
        }
    }
    state.counters["keys"] = keys;
    state.counters["bytes_per_key"] = bytes / keys;
    state.counters["bytes_per_key_all"] = (bytes + headers) / keys;
    state.counters["vs_16_bytes"] = (bytes + headers) / keys / 16.0;
    Engine::reset();
}
BENCHMARK(BM_KeyStorage_HeroClipSet)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
