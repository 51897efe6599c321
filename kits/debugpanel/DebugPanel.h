// The in-game debug panel: a console window that keeps the latest log lines of the main thread
// while the panel lives, and an information window. Headless: nothing is drawn; the windows'
// shown flags and the console's lines are kept for reading.
#pragma once

#include <deque>
#include <string>

#include "engine/Component.h"
#include "engine/EngineLog.h"

class DebugPanel : public Behaviour {
    ENGINE_COMPONENT(DebugPanel)
public:
    static constexpr size_t kConsoleLines = 200;

    void onCreated() override;
    void onDestroyed() override;

    bool consoleShown = false;
    bool infoShown = false;
    const std::deque<std::string>& consoleLines() const { return lines_; }

private:
    int listener_ = 0;
    std::deque<std::string> lines_;
};
