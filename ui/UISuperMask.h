// A mask that also keeps its rectangle in world coordinates (left, bottom, right, top) for the
// scripts, which hand it to the effect clipping of effects shown inside lists and panels. A
// recompute is skipped once two computations in a row gave the same rectangle; ForceRefresh always
// recomputes once (the way to pick up a mask that moved). Main thread only.
#pragma once

#include <array>

#include "engine/Mask.h"
#include "engine/Vector3.h"

class UISuperMask : public Mask {
    ENGINE_COMPONENT(UISuperMask)
    ENGINE_CLONEABLE(UISuperMask)
public:
    float m_MinX = 0, m_MinY = 0, m_MaxX = 0, m_MaxY = 0;

    void Refresh();
    void ForceRefresh();

    float lastMinX() const { return m_LastminX; }
    float lastMinY() const { return m_LastminY; }
    float lastMaxX() const { return m_LastmaxX; }
    float lastMaxY() const { return m_LastmaxY; }

    void onEnabled() override;
    void onRectSizeChanged() override;

private:
    float m_LastminX = -1, m_LastminY = -1, m_LastmaxX = -1, m_LastmaxY = -1;
    std::array<Vector3, 4> m_Corners{};
};
