// Recycled scroll lists of 10,000 rows scrolled by one screen per frame, end to end and back:
//   BM_ScrollWarp10000Rows: the script-sized list (rows 100 high, window 7); each iteration is one
//   frame of the list scrolled one screen further, interleaved with one frame in which the same
//   number of item objects (7) are moved by hand to the next screen's places. "ratio" is the
//   list's time over the hand-moved baseline's; "list_us" and "hand_us" are per frame;
//   "allocs_per_frame" counts native allocations of the list's frames, "hand_allocs_per_frame" those
//   of the baseline's (what the frame loop itself allocates).
//   BM_FixedSize10000Rows: the same for the fixed-size cells (4 per line, window 24).
// Target (issue): report the per-frame cost and the ratio; no allocation in steady state (both
// lists: 0 per frame).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/FrameLoop.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "ui/UIScrollWarpContent.h"
#include "ui/UIScrollWarpContentBase.h"

#include "bench/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Scene {
    RectTransform* content = nullptr;
    SceneObject* row = nullptr;
    std::vector<RectTransform*> hand;
};

Scene Build(float viewH, float rowW, float rowH, int handCount) {
    Engine::reset();
    SceneObject* canvas = RectTransform::createObject("Canvas");
    canvas->add<Canvas>();
    SceneObject* view = RectTransform::createObject("View", canvas->transform());
    auto* vr = static_cast<RectTransform*>(view->transform());
    vr->setSizeDelta(Vector2{400, viewH});
    auto* scroll = view->add<ScrollView>();
    scroll->setHorizontal(false);
    scroll->setInertia(false);
    scroll->setMovementType(ScrollView::MovementType::Unrestricted);
    Scene s;
    SceneObject* content = RectTransform::createObject("Content", view->transform());
    s.content = static_cast<RectTransform*>(content->transform());
    s.content->setAnchors(Vector2{0, 1}, Vector2{0, 1});
    s.content->setPivot(Vector2{0, 1});
    scroll->setContent(s.content);
    s.row = RectTransform::createObject("Row", content->transform());
    auto* rr = static_cast<RectTransform*>(s.row->transform());
    rr->setAnchors(Vector2{0, 1}, Vector2{0, 1});
    rr->setPivot(Vector2{0, 1});
    rr->setSizeDelta(Vector2{rowW, rowH});
    s.row->add<Image>();
    // The baseline's objects: as many as the list keeps, under a content of their own.
    SceneObject* other = RectTransform::createObject("Other", canvas->transform());
    for (int i = 0; i < handCount; ++i) {
        SceneObject* o = SceneObject::copy(s.row, other->transform());
        s.hand.push_back(static_cast<RectTransform*>(o->transform()));
    }
    return s;
}

// hold(true) keeps the list from working in the baseline's frame (a pending relayout waits for the
// list's own next frame).
template <class Step, class Hand, class Hold>
void Run(benchmark::State& state, float screen, float length, Step listFrame, Hand handFrame, Hold hold) {
    double listNs = 0, handNs = 0;
    int64_t frames = 0, allocs = 0, handAllocs = 0;
    float offset = 0, dir = 1;
    // Warm up: one pass down so every item exists.
    for (float y = 0; y < length; y += screen) listFrame(y);
    for (auto _ : state) {
        offset += dir * screen;
        if (offset > length || offset < 0) {
            dir = -dir;
            offset += 2 * dir * screen;
        }
        hold(false);
        const int64_t a0 = AllocationCounter::Count();
        const auto t0 = Clock::now();
        listFrame(offset);
        const auto t1 = Clock::now();
        const int64_t a1 = AllocationCounter::Count();
        allocs += a1 - a0;
        hold(true);
        const auto t1b = Clock::now();
        handFrame(offset);
        const auto t2 = Clock::now();
        handAllocs += AllocationCounter::Count() - a1;
        listNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        handNs += std::chrono::duration<double, std::nano>(t2 - t1b).count();
        ++frames;
    }
    state.counters["ratio"] = handNs > 0 ? listNs / handNs : 0;
    state.counters["list_us"] = listNs / 1000.0 / static_cast<double>(frames);
    state.counters["hand_us"] = handNs / 1000.0 / static_cast<double>(frames);
    state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
    state.counters["hand_allocs_per_frame"] = static_cast<double>(handAllocs) / static_cast<double>(frames);
}

void BM_ScrollWarp10000Rows(benchmark::State& state) {
    constexpr float kRow = 100, kView = 500;
    Scene s = Build(kView, 400, kRow, 7);
    auto* list = s.content->sceneObject()->add<UIScrollWarpContent>();
    list->createLength = 7;
    list->onGetItemBounds = [](int) { return Bounds{Vector3{200, -kRow / 2, 0}, Vector3{400, kRow, 0}}; };
    list->RefreshAllItem(10000);
    const float length = 10000 * kRow - kView;
    Run(
        state, kView, length,
        [&](float y) {
            s.content->setAnchoredPosition(Vector2{0, y});
            FrameLoop::step(0.016f);
        },
        [&](float y) {
            const int first = static_cast<int>(y / kRow);
            for (size_t i = 0; i < s.hand.size(); ++i)
                s.hand[i]->setAnchoredPosition(
                    Vector2{0, -kRow * static_cast<float>(first + static_cast<int>(i))});
            FrameLoop::step(0.016f);
        },
        [&](bool on) { list->isStopUpdateMove = on; });
    Engine::reset();
}
BENCHMARK(BM_ScrollWarp10000Rows)->Unit(benchmark::kMicrosecond);

void BM_FixedSize10000Rows(benchmark::State& state) {
    constexpr float kCell = 100, kView = 500;
    Scene s = Build(kView, kCell, kCell, 24);
    s.content->setSizeDelta(Vector2{440, kView});
    auto* list = s.content->sceneObject()->add<UIScrollWarpContent_FixedSize>();
    list->fixedBound = Bounds{Vector3{}, Vector3{kCell, kCell, 0}};
    list->interval = Vector2{10, 0};
    list->createLength = 24;
    list->RefreshRowCount();
    list->RefreshAllItem(10000);
    const float length = 2500 * kCell - kView;
    Run(
        state, kView, length,
        [&](float y) {
            s.content->setAnchoredPosition(Vector2{0, y});
            FrameLoop::step(0.016f);
        },
        [&](float y) {
            const int first = static_cast<int>(y / kCell) * 4;
            for (size_t i = 0; i < s.hand.size(); ++i) {
                const int r = first + static_cast<int>(i);
                s.hand[i]->setAnchoredPosition(
                    Vector2{110.0f * static_cast<float>(r % 4), -kCell * static_cast<float>(r / 4)});
            }
            FrameLoop::step(0.016f);
        },
        [&](bool on) { list->isStopUpdateMove = on; });
    Engine::reset();
}
BENCHMARK(BM_FixedSize10000Rows)->Unit(benchmark::kMicrosecond);

}  // namespace
