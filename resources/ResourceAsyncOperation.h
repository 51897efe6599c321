#pragma once
// Load handles: one pending load that a routine can yield (it resumes in the first frame in which
// the handle is done) or that a caller polls for its done flag, progress and result.
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "resources/LoadTypes.h"

// A routine waits on a handle with Wait::operation(handle).
class ResourceAsyncOperation : public PendingOperation,
                               public std::enable_shared_from_this<ResourceAsyncOperation> {
public:
    // A script may be the only holder of a handle: its box keeps the handle alive.
    using LuaHeldStrongly = void;

    virtual ~ResourceAsyncOperation() = default;
    virtual LoadObject Current() const { return nullptr; }
    bool isDone() const override { return IsDone(); }
    virtual float progress() const { return Progress(); }
    virtual void Update() = 0;
    // The iteration step: true while the routine must keep waiting.
    virtual bool MoveNext() { return !IsDone(); }
    virtual void Reset() {}
    virtual bool IsDone() const = 0;
    virtual float Progress() const = 0;
    virtual void Dispose() {}
};

class ActionAsyncOperation : public ResourceAsyncOperation {
public:
    explicit ActionAsyncOperation(std::string p) : path(std::move(p)) {}
    LoadObject Current() const override { return obj; }
    void Update() override {}
    bool IsDone() const override { return _isDone; }
    float Progress() const override { return _isDone ? 1.0f : 0.0f; }
    void Dispose() override {
        path.clear();
        obj.reset();
        _isDone = false;
    }
    virtual void Start() {}
    void OnFinished(const std::string&, const LoadObject& result) {
        _isDone = true;
        obj = result;
    }

    std::string path;
    LoadObject obj;
    bool _isDone = false;
};

// Loads its path through the download-and-decode queue.
class LoadAsyncOperation : public ActionAsyncOperation {
public:
    using ActionAsyncOperation::ActionAsyncOperation;
    void Start() override;
};
