#pragma once
// Shows the frame rate in the own text, measured over half-second periods of real time.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Text.h"

class FPSCounterTool : public Behaviour {
    ENGINE_COMPONENT(FPSCounterTool)
    ENGINE_CLONEABLE(FPSCounterTool)
public:
    static constexpr float fpsMeasurePeriod = 0.5f;
    static constexpr const char* display = "{0}fps";
    int m_FpsAccumulator = 0;
    float m_FpsNextPeriod = 0.0f;
    int m_CurrentFps = 0;
    WeakRef<Text> m_Text;

    void onStarted() override;
    void onFrame() override;
};
