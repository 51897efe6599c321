/*
 * Copies log lines into the panel's bounded queue through a listener that holds the panel weakly,
 * added on creation and removed on destruction.
 */
#include "kits/debugpanel/DebugPanel.h"

void DebugPanel::onCreated() {
    WeakRef<DebugPanel> self(this);
    listener_ = EngineLog::addListener([self](const std::string& text, const std::string&, LogType) {
        DebugPanel* p = self.get();
        if (!p) return;
        p->lines_.push_back(text);
        while (p->lines_.size() > kConsoleLines) p->lines_.pop_front();
    });
}

void DebugPanel::onDestroyed() {
    if (listener_) EngineLog::removeListener(listener_);
    listener_ = 0;
}
