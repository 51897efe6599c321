/*
 * Computes which map cells are seen on a worker thread and shows the result on the main thread.
 * Each frame takes the newest finished pass, if there is one, and requests another; the worker
 * snapshots the revealers, fills its own grids and copies them to the ready buffers. handMutex_
 * guards the counters, the stop flag and the ready buffers, listMutex_ only the revealer list, and
 * the two are never held together. The shown grids, texture and blend factor have no lock and
 * belong to the main thread.
 */
#include "kits/fow/FogOfWarSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "kits/fow/FogRevealer.h"

namespace {

WeakRef<FogOfWarSystem> s_instance;

constexpr size_t kCells = static_cast<size_t>(FogOfWarSystem::kTextureSize) * FogOfWarSystem::kTextureSize;

}  // namespace

// A std::thread destroyed while joinable ends the program, so the worker is joined here even if
// neither Exit nor onDestroyed ran.
FogOfWarSystem::~FogOfWarSystem() {
    StopWorker();
}

FogOfWarSystem* FogOfWarSystem::Instance() {
    if (FogOfWarSystem* s = s_instance.get()) return s;
    SceneObject* o = SceneObject::create("FogOfWarSystem");
    o->setKeepAcrossLoads(true);
    FogOfWarSystem* s = o->add<FogOfWarSystem>();
    s_instance.reset(s);
    return s;
}

FogOfWarSystem* FogOfWarSystem::Peek() {
    return s_instance.get();
}

void FogOfWarSystem::SetWorldSize(float size) {
    if (!std::isfinite(size) || size <= 0) {
        EngineLog::error("fog of war: world size " + std::to_string(size) + " refused; it stays " +
                         std::to_string(worldSize_));
        return;
    }
    worldSize_ = size;
}

void FogOfWarSystem::StartUp() {
    // The old worker has to be gone first: assigning to a joinable std::thread terminates the
    // program, and the counters below restart from 0.
    StopWorker();
    visible_.assign(kCells, 0);
    explored_.assign(kCells, 0);
    shownPass_ = 0;
    {
        std::lock_guard lock(handMutex_);
        stop_ = false;
        requested_ = 0;
        finished_ = 0;
        readyVisible_.clear();
        readyExplored_.clear();
    }
    // Written before the thread exists and left alone while it runs, so the worker reads it
    // without a lock; a later SetWorldSize counts from the next StartUp.
    workerWorldSize_ = worldSize_;
    worker_ = std::thread([this] { WorkerLoop(); });
}

void FogOfWarSystem::Exit() {
    StopWorker();
    {
        std::lock_guard lock(listMutex_);
        revealers_.clear();
    }
    visible_.clear();
    explored_.clear();
    shownPass_ = 0;
}

void FogOfWarSystem::StopWorker() {
    if (!worker_.joinable()) return;
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep. A pass already under way is completed before the join
        // returns.
        std::lock_guard lock(handMutex_);
        stop_ = true;
    }
    handCv_.notify_all();
    doneCv_.notify_all();
    worker_.join();
}

void FogOfWarSystem::AddRevealer(FogRevealer* revealer) {
    if (!revealer) return;
    std::lock_guard lock(listMutex_);
    if (std::find(revealers_.begin(), revealers_.end(), revealer) == revealers_.end())
        revealers_.push_back(revealer);
}

void FogOfWarSystem::RemoveRevealer(FogRevealer* revealer) {
    std::lock_guard lock(listMutex_);
    auto it = std::find(revealers_.begin(), revealers_.end(), revealer);
    if (it != revealers_.end()) revealers_.erase(it);
}

size_t FogOfWarSystem::RevealerCount() const {
    std::lock_guard lock(listMutex_);
    return revealers_.size();
}

void FogOfWarSystem::RequestPass() {
    {
        std::lock_guard lock(handMutex_);
        ++requested_;
    }
    handCv_.notify_one();
}

void FogOfWarSystem::WorkerLoop() {
    std::vector<Source> sources;
    std::vector<uint8_t> visible(kCells, 0), explored(kCells, 0);
    uint64_t done = 0;
    for (;;) {
        uint64_t target;
        {
            std::unique_lock lock(handMutex_);
            handCv_.wait(lock, [&] { return stop_ || requested_ > done; });
            if (stop_) return;
            // If the count goes from 4 to 7 during pass 4, the next pass finishes as 7.
            target = requested_;  // requests that piled up are served by one pass
        }
        sources.clear();
        {
            std::lock_guard lock(listMutex_);
            for (FogRevealer* r : revealers_) {
                if (!r->IsValid()) continue;
                const Vector3 p = r->GetPosition();
                sources.push_back({p.x, p.z, r->GetRadius()});
            }
        }
        RunPass(sources, visible, explored);
        {
            std::lock_guard lock(handMutex_);
            // Copied, not swapped: explored must keep its cells for the next pass, since RunPass
            // clears only visible.
            readyVisible_ = visible;
            readyExplored_ = explored;
            finished_ = target;
        }
        done = target;
        doneCv_.notify_all();
    }
}

void FogOfWarSystem::RunPass(const std::vector<Source>& sources, std::vector<uint8_t>& visible,
                             std::vector<uint8_t>& explored) const {
    std::fill(visible.begin(), visible.end(), 0);
    const float cell = workerWorldSize_ / kTextureSize;
    for (const Source& s : sources) {
        // A non-finite or non-positive radius or position reveals nothing.
        if (!(s.radius > 0) || !std::isfinite(s.radius) || !std::isfinite(s.x) || !std::isfinite(s.z))
            continue;
        const float r2 = s.radius * s.radius;
        // The cells whose centres can lie within the radius, clamped to the grid (in float, so
        // far-away points never overflow an integer).
        const float lo = 0, hi = static_cast<float>(kTextureSize - 1);
        // With 4-unit cells (512 / 128), a source at x = z = 10 with radius 5 spans cells 1 to 3
        // on both axes, with centres 6, 10 and 14. The corners fail at 16 + 16 > 25, leaving a
        // cross of five cells. A circle wholly off the grid clamps to edge cells, which the
        // distance test then rejects.
        const float fx0 = std::clamp(std::floor((s.x - s.radius) / cell), lo, hi);
        const float fx1 = std::clamp(std::floor((s.x + s.radius) / cell), lo, hi);
        const float fz0 = std::clamp(std::floor((s.z - s.radius) / cell), lo, hi);
        const float fz1 = std::clamp(std::floor((s.z + s.radius) / cell), lo, hi);
        for (int z = static_cast<int>(fz0); z <= static_cast<int>(fz1); ++z) {
            const float dz = (z + 0.5f) * cell - s.z;
            for (int x = static_cast<int>(fx0); x <= static_cast<int>(fx1); ++x) {
                const float dx = (x + 0.5f) * cell - s.x;
                if (dx * dx + dz * dz > r2) continue;
                const size_t i = static_cast<size_t>(z) * kTextureSize + x;
                visible[i] = 255;
                explored[i] = 255;
            }
        }
    }
}

bool FogOfWarSystem::TakeFinishedPass() {
    {
        std::lock_guard lock(handMutex_);
        if (finished_ <= shownPass_ || readyVisible_.size() != kCells) return false;
        // The swap leaves the previously shown grids in the ready buffers; shownPass_ then equals
        // finished_, so they are not taken again.
        visible_.swap(readyVisible_);
        explored_.swap(readyExplored_);
        shownPass_ = finished_;
    }
    Texture2D* t = texture_.get();
    if (!t) {
        t = new Texture2D("FogOfWarTexture", kTextureSize, kTextureSize, TextureFormat::RGBA32);
        texture_.reset(t);
    }
    for (int z = 0; z < kTextureSize; ++z)
        for (int x = 0; x < kTextureSize; ++x) {
            const size_t i = static_cast<size_t>(z) * kTextureSize + x;
            t->setPixel(x, z, Color32(visible_[i], explored_[i], 0, 255));
        }
    blend_ = 0;
    return true;
}

bool FogOfWarSystem::WaitForPass(int timeoutMs) {
    if (!IsRunning()) return false;
    uint64_t want;
    {
        std::lock_guard lock(handMutex_);
        // A pass already running took its target before this increment, so reaching want proves
        // that a pass read the revealers after the call.
        want = ++requested_;
    }
    handCv_.notify_one();
    {
        std::unique_lock lock(handMutex_);
        if (!doneCv_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return stop_ || finished_ >= want; }))
            return false;
        if (stop_) return false;
    }
    TakeFinishedPass();
    return true;
}

// Gives a row-major index, or -1 when the grids are empty or the point is outside or not finite.
// With 4-unit cells, x = 10 and z = 20 give column 2, row 5, index 642. The running worker's size
// is used, so answers still match the grids after SetWorldSize.
int FogOfWarSystem::CellOf(const Vector3& world) const {
    if (visible_.size() != kCells || !std::isfinite(world.x) || !std::isfinite(world.z)) return -1;
    const float cell = workerWorldSize_ / kTextureSize;
    const float fx = std::floor(world.x / cell), fz = std::floor(world.z / cell);
    if (fx < 0 || fz < 0 || fx >= kTextureSize || fz >= kTextureSize) return -1;
    return static_cast<int>(fz) * kTextureSize + static_cast<int>(fx);
}

bool FogOfWarSystem::IsVisible(const Vector3& world) const {
    const int i = CellOf(world);
    return i >= 0 && visible_[i] != 0;
}

bool FogOfWarSystem::IsExplored(const Vector3& world) const {
    const int i = CellOf(world);
    return i >= 0 && explored_[i] != 0;
}

void FogOfWarSystem::onFrame() {
    if (!IsRunning()) return;
    // A frame that takes a pass leaves the blend at 0; others advance it, a 0.05 s frame by 0.25,
    // up to 1.
    if (!TakeFinishedPass()) blend_ = std::min(1.0f, blend_ + Time::unscaledDeltaTime() / kBlendSeconds);
    RequestPass();
}

void FogOfWarSystem::onDestroyed() {
    StopWorker();
    if (Texture2D* t = texture_.get()) Object::destroy(t);
}
