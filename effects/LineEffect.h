#pragma once
// A straight line of equal segments between two transforms, drawn by a line renderer: a beam or
// tether between two units. An effect instance moves the two ends (SetPosition); the points are
// recomputed on every fixed step.
#include "engine/CloneMap.h"
#include "engine/Component.h"
#include "engine/LineRenderer.h"
#include "engine/Transform.h"
#include "engine/Vector3.h"

class LineEffect : public Behaviour {
    ENGINE_COMPONENT(LineEffect)
    ENGINE_CLONEABLE(LineEffect)

public:
    // Set on the template.
    WeakRef<Transform> startTrans;
    WeakRef<Transform> endTrans;
    WeakRef<LineRenderer> lineRenderer;
    float lineLength = 0;  // segment length; 0 or less draws one segment

    void onFixedStep() override { CalculateLineRender(); }
    // Moves each end that exists to its world position.
    void SetPosition(const Vector3& startposition, const Vector3& endPosition);
    // Nothing when the renderer or either end is missing.
    void CalculateLineRender();

    void remapReferences(const CloneMap& map) override {
        startTrans = map.remap(startTrans);
        endTrans = map.remap(endTrans);
        lineRenderer = map.remap(lineRenderer);
    }
};
