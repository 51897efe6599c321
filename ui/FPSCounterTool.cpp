/*
 * Counts frames and, when a period has passed, turns the count into a rate and writes it to the
 * text.
 */
#include "ui/FPSCounterTool.h"

#include <string>

#include "engine/MathUtil.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

void FPSCounterTool::onStarted() {
    m_FpsNextPeriod = Time::realtimeSinceStartup() + fpsMeasurePeriod;
    m_Text = sceneObject()->get<Text>();
}

void FPSCounterTool::onFrame() {
    ++m_FpsAccumulator;
    if (Time::realtimeSinceStartup() > m_FpsNextPeriod) {
        m_CurrentFps = MathUtil::toInt32(static_cast<float>(m_FpsAccumulator) / fpsMeasurePeriod);
        m_FpsAccumulator = 0;
        // Steps from the old deadline instead of the current time, so late frames do not add up to
        // drift.
        m_FpsNextPeriod += fpsMeasurePeriod;
        if (Text* t = m_Text.get()) t->setText(std::to_string(m_CurrentFps) + "fps");
    }
}
