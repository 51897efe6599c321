// The interface update of a frame: every graphic marked dirty since the last one rebuilds its mesh
// and material once. The frame loop runs it after the late hooks and before the end-of-frame
// routines, so whatever frame and late hooks changed shows in the same frame; tests and readers
// that need the mesh at once call rebuildDirty() or Graphic::rebuild().
#pragma once

#include <cstddef>

class Graphic;

class CanvasUpdate {
public:
    // Rebuilds the queued graphics that are active and enabled (the others keep their dirty marks
    // and queue again when enabled). A rebuild that dirties graphics (a modifier adding child
    // images) is followed by another pass, up to kMaxPasses; what is still dirty then waits for the
    // next update.
    static void rebuildDirty();
    static constexpr int kMaxPasses = 4;
    static size_t queuedCount();

private:
    friend class Graphic;
    static void enqueue(Graphic* g);
    static void reset();
};
