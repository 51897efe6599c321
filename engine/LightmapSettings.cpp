/*
 * Keeps one process-wide list that is replaced whole and read by reference.
 */
#include "engine/LightmapSettings.h"

#include "engine/Engine.h"

namespace {
std::vector<LightmapData>& maps() {
    static std::vector<LightmapData> m;
    // Runs once, on the first call, so the reset hook is registered a single time.
    static const bool hooked = [] {
        Engine::addResetHook([] { maps().clear(); });
        return true;
    }();
    (void)hooked;
    return m;
}
}  // namespace

const std::vector<LightmapData>& LightmapSettings::lightmaps() {
    return maps();
}

void LightmapSettings::setLightmaps(std::vector<LightmapData> m) {
    maps() = std::move(m);
}
