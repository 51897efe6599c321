/*
 * Recomputes the mask's world rectangle from its corners when the mask is enabled or resized,
 * keeping the previous result for comparison.
 */
#include "ui/UISuperMask.h"

#include "engine/MathUtil.h"
#include "engine/RectTransform.h"

void UISuperMask::onEnabled() {
    Mask::onEnabled();
    Refresh();
}

void UISuperMask::onRectSizeChanged() {
    Mask::onRectSizeChanged();
    Refresh();
}

void UISuperMask::Refresh() {
    if (MathUtil::approximately(m_LastminX, m_MinX) && MathUtil::approximately(m_LastminY, m_MinY) &&
        MathUtil::approximately(m_LastmaxX, m_MaxX) && MathUtil::approximately(m_LastmaxY, m_MaxY))
        return;
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return;
    m_Corners = rt->worldCorners();
    // The old result is saved before it is overwritten; in the reverse order both sets would match
    // and the next Refresh would return early.
    m_LastminX = m_MinX;
    m_LastminY = m_MinY;
    m_LastmaxX = m_MaxX;
    m_LastmaxY = m_MaxY;
    m_MinX = m_Corners[0].x;
    m_MinY = m_Corners[0].y;
    m_MaxX = m_Corners[2].x;
    m_MaxY = m_Corners[2].y;
}

void UISuperMask::ForceRefresh() {
    m_LastminX = m_LastminY = m_LastmaxX = m_LastmaxY = -1;
    Refresh();
}
