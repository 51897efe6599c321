#pragma once
// An asynchronous operation that does nothing: a routine that waits on it resumes at once.
#include "engine/Routine.h"

class TestAsync : public PendingOperation {
public:
    bool isDone() const override { return true; }
    virtual void OnStart() {}
};
