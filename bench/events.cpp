// The event system's ray cast against a plain loop of rectangle tests over the same rects.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"

namespace {

// Counts panels and cells together. BuildInterface makes exactly this many rects, however the
// canvases share them.
constexpr int kGraphics = 1000;
constexpr int kCanvases = 3;
constexpr int kChildrenPerPanel = 32;

// Corners in screen pixels, with x0 <= x1 and y0 <= y1, plus the rect's place in build order.
struct PlainRect {
    float x0, y0, x1, y1;
    int depth;
};

// Both anchors and the pivot sit at the (0, 0) corner, so the anchored position is the offset from
// the parent's corner and the size delta is the size itself. The plain rects are computed on that
// basis, so changing either setting here would make the two sides test different shapes.
SceneObject* ImageAt(const std::string& name, Transform* parent, float x, float y, float w, float h) {
    SceneObject* o = RectTransform::createObject(name, parent);
    auto* rt = static_cast<RectTransform*>(o->transform());
    rt->setAnchors(Vector2{0, 0}, Vector2{0, 0});
    rt->setPivot(Vector2{0, 0});
    rt->setAnchoredPosition(Vector2{x, y});
    rt->setSizeDelta(Vector2{w, h});
    o->add<Image>();
    return o;
}

// Three overlay canvases of panels, each panel an image holding a grid of smaller images: 1,000
// graphics in all. The same rects in screen pixels go to the plain side.
std::vector<PlainRect> BuildInterface() {
    std::vector<PlainRect> rects;
    int made = 0;
    for (int c = 0; c < kCanvases; ++c) {
        SceneObject* canvas = RectTransform::createObject("Canvas" + std::to_string(c));
        canvas->add<Canvas>()->setSortingOrder(c);
        // Dividing what is left by the canvases left spreads the remainder: 1000 / 3 = 333, then
        // 667 / 2 = 333, then 334 / 1 = 334, which adds up to 1000.
        const int quota = (kGraphics - made) / (kCanvases - c);
        int inCanvas = 0;
        for (int p = 0; inCanvas < quota; ++p) {
            // The steps scatter the panels so that they overlap: on canvas 0, panel 1 lands at
            // (173, 97) and panel 6 at (38, 82). The far corner stays within 999 + 260 = 1259 and
            // 499 + 200 = 699, inside the area Points draws from.
            const float px = static_cast<float>((p * 173 + c * 61) % 1000),
                        py = static_cast<float>((p * 97 + c * 37) % 500);
            SceneObject* panel = ImageAt("panel", canvas->transform(), px, py, 260, 200);
            rects.push_back({px, py, px + 260, py + 200, 0});
            ++inCanvas;
            for (int i = 0; i < kChildrenPerPanel && inCanvas < quota; ++i, ++inCanvas) {
                // Eight columns, so cell 10 is column 2, row 1, at (64, 48). The last cell ends at
                // (254, 188), still inside its 260 x 200 panel.
                const float x = static_cast<float>((i % 8) * 32), y = static_cast<float>((i / 8) * 48);
                ImageAt("cell", panel->transform(), x, y, 30, 44);
                rects.push_back({px + x, py + y, px + x + 30, py + y + 44, 0});
            }
        }
        made += inCanvas;
    }
    // Build order serves as depth: canvases by rising sorting order, each panel before its own
    // cells.
    for (size_t i = 0; i < rects.size(); ++i) rects[i].depth = static_cast<int>(i);
    return rects;
}

std::vector<Vector2> Points() {
    // Seeding on each call gives both benchmarks the same 64 points.
    Random::seed(7);
    std::vector<Vector2> pts;
    for (int i = 0; i < 64; ++i)
        pts.push_back(Vector2{Random::range(0.0f, 1280.0f), Random::range(0.0f, 720.0f)});
    return pts;
}

// The plain side: which rects hold the point, front-most first by draw order.
size_t PlainCast(const std::vector<PlainRect>& rects, const Vector2& p, std::vector<int>& hits) {
    // Clearing keeps the capacity, so the caller's vector stops allocating once it has held the
    // longest hit list.
    hits.clear();
    for (const PlainRect& r : rects)
        if (p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1) hits.push_back(r.depth);
    return hits.size();
}

void BM_EventSystemRaycast(benchmark::State& state) {
    Engine::reset();
    BuildInterface();
    const std::vector<Vector2> pts = Points();
    size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The index runs on across iterations and wraps over the points, so a long run averages
        // over all 64 positions.
        hits += EventSystem::raycastAll(pts[i++ % pts.size()]).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits_per_cast"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
    Engine::reset();
}
BENCHMARK(BM_EventSystemRaycast);

// Both sides over the same points, alternating, so a busy machine slows both alike: read the
// ratio (engine time over plain time).
void BM_EventSystemRaycast_VsPlainRects(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Engine::reset();
    const std::vector<PlainRect> rects = BuildInterface();
    const std::vector<Vector2> pts = Points();
    std::vector<int> plainHits;
    double engineNs = 0, plainNs = 0;
    size_t engineCount = 0, plainCount = 0;
    for (auto _ : state) {
        for (const Vector2& p : pts) {
            // Three clock readings bound two intervals, with t1 shared, so the engine's cast and
            // the plain loop are timed back to back on the same point.
            const auto t0 = Clock::now();
            engineCount += EventSystem::raycastAll(p).size();
            const auto t1 = Clock::now();
            plainCount += PlainCast(rects, p, plainHits);
            const auto t2 = Clock::now();
            engineNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
            plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        }
        benchmark::DoNotOptimize(engineCount);
        benchmark::DoNotOptimize(plainCount);
    }
    // The ratio means something only if both sides found the same hits. This compares the totals
    // of the whole run.
    if (engineCount != plainCount) state.SkipWithError("the two sides found different hits");
    // An iteration casts at every point, so 100 iterations are 6,400 casts. The ratio below needs
    // no such division, since both sums cover the same casts.
    const double casts = static_cast<double>(state.iterations()) * static_cast<double>(pts.size());
    state.counters["engine_ns"] = engineNs / casts;
    state.counters["plain_ns"] = plainNs / casts;
    state.counters["ratio"] = engineNs / plainNs;
    Engine::reset();
}
BENCHMARK(BM_EventSystemRaycast_VsPlainRects);

}  // namespace
