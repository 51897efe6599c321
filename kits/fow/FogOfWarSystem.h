#pragma once
// The fog-of-war kit's system component, a scene singleton on the object "FogOfWarSystem" (kept
// across scene loads). While started, a worker thread of its own reveals a square grid of
// kTextureSize x kTextureSize cells over the world square (0, 0) .. (worldSize, worldSize) in x
// and z: a cell is visible when its centre lies within the radius of a valid revealer, and
// explored once it has been visible since the start. The main thread hands the worker a request
// each frame (onFrame); the worker reads the revealers under the list lock, computes the pass
// away from it and leaves the result for the main thread, which takes the newest finished pass in
// a later frame into the fog texture (red: visible, green: explored) and the queries below.
//
// The revealer list is locked on add and remove and while the worker reads it, so a revealer
// that RemoveRevealer returned from is never read again by the worker.
//
// The fog switch is kept for the owner; this stand-in hides no scene object with it (nothing is
// drawn), and the reveal is computed whatever it says. The static-data notice is counted only.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Texture.h"
#include "engine/Vector3.h"

class FogRevealer;

class FogOfWarSystem : public Behaviour {
    ENGINE_COMPONENT(FogOfWarSystem)
public:
    static constexpr int kTextureSize = 128;
    static constexpr float kDefaultWorldSize = 512.0f;
    // Seconds the blend factor takes from 0 (a new texture) to 1.
    static constexpr float kBlendSeconds = 0.2f;

    ~FogOfWarSystem() override;

    // The component, made on first use on a new kept root object "FogOfWarSystem".
    static FogOfWarSystem* Instance();
    // The component if it exists, without making it.
    static FogOfWarSystem* Peek();

    // Starts the worker (a started kit is started again: the grids start empty).
    void StartUp();
    // Stops and joins the worker, forgets every revealer (they stay their owners'), empties the
    // grids. The texture stays until the next start.
    void Exit();
    bool IsRunning() const { return worker_.joinable(); }

    void SetFogEnabled(bool on) { fogEnabled_ = on; }
    bool FogEnabled() const { return fogEnabled_; }
    void SetRenderEnabled(bool on) { renderEnabled_ = on; }
    bool RenderEnabled() const { return renderEnabled_; }

    // Null and a second add of the same revealer are ignored; removing one not listed does nothing.
    void AddRevealer(FogRevealer* revealer);
    void RemoveRevealer(FogRevealer* revealer);
    size_t RevealerCount() const;

    void NotifyStaticDataReady() { ++staticDataNotices_; }
    int StaticDataNotices() const { return staticDataNotices_; }

    // World units along x and z. A non-finite or non-positive size is refused (logged).
    float WorldSize() const { return worldSize_; }
    void SetWorldSize(float size);

    // The newest pass the main thread took; 0 before the first.
    uint64_t ShownPass() const { return shownPass_; }
    // Of the shown pass: the cell under a world point (outside the square: false).
    bool IsVisible(const Vector3& world) const;
    bool IsExplored(const Vector3& world) const;
    // Null until a pass was shown.
    Texture2D* FogTexture() const { return texture_.get(); }
    float BlendFactor() const { return blend_; }

    // Takes a finished pass now, if there is a newer one (the per-frame update does this too).
    bool TakeFinishedPass();
    // Blocks until the worker has finished a pass requested after this call, then takes it; false
    // when the kit is not running or timeoutMs passes first (tests and tools).
    bool WaitForPass(int timeoutMs);

    void onFrame() override;
    void onDestroyed() override;

private:
    struct Source {
        float x, z, radius;
    };
    void WorkerLoop();
    void RunPass(const std::vector<Source>& sources, std::vector<uint8_t>& visible,
                 std::vector<uint8_t>& explored) const;
    void RequestPass();
    int CellOf(const Vector3& world) const;
    void StopWorker();

    bool fogEnabled_ = false;
    bool renderEnabled_ = false;
    float worldSize_ = kDefaultWorldSize;
    int staticDataNotices_ = 0;

    // Revealers: the list lock.
    mutable std::mutex listMutex_;
    std::vector<FogRevealer*> revealers_;

    // Requests and results: the hand-off lock.
    std::mutex handMutex_;
    std::condition_variable handCv_;
    std::condition_variable doneCv_;
    bool stop_ = false;
    uint64_t requested_ = 0;  // passes asked for
    uint64_t finished_ = 0;   // passes done (the number of the ready pass)
    std::vector<uint8_t> readyVisible_, readyExplored_;

    std::thread worker_;
    float workerWorldSize_ = kDefaultWorldSize;  // the size the running worker was started with

    // Main thread.
    uint64_t shownPass_ = 0;
    std::vector<uint8_t> visible_, explored_;
    WeakRef<Texture2D> texture_;
    float blend_ = 1.0f;
};
