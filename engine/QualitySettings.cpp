/*
 * Stores the quality values in one file-wide record that the static getters and setters read and
 * write directly. Counts, limits and the level pass through NotNegative first, and a refused value
 * leaves the record as it was. Choosing a level does not alter the other settings.
 */
#include "engine/QualitySettings.h"

#include <string>

#include "engine/EngineLog.h"

namespace {
// The member initialisers are the defaults, both at program start and after reset, so a default is
// changed here and in the header's description of reset.
struct Settings {
    int level = 0;
    bool appliedExpensive = true;
    int pixelLights = 4;
    int textureLimit = 0;
    bool softParticles = false;
    bool billboardsFacePosition = false;
    bool reflectionProbes = true;
    ShadowQuality shadows = ShadowQuality::All;
    int vSync = 1;
    int antiAliasing = 0;
};
Settings g;

// Zero passes. The text in what opens the logged message, so each setter gives its own name for
// the value.
bool NotNegative(const char* what, int v) {
    if (v >= 0) return true;
    EngineLog::error(std::string(what) + " must not be negative, got " + std::to_string(v));
    return false;
}
}  // namespace

int QualitySettings::qualityLevel() {
    return g.level;
}
bool QualitySettings::lastChangeAppliedExpensive() {
    return g.appliedExpensive;
}
void QualitySettings::setQualityLevel(int index, bool applyExpensiveChanges) {
    // Returning before either assignment keeps the level and the expensive-changes flag in
    // agreement: both describe the last accepted call. There is no upper bound on the index.
    if (!NotNegative("Quality level", index)) return;
    g.level = index;
    g.appliedExpensive = applyExpensiveChanges;
}

int QualitySettings::pixelLightCount() {
    return g.pixelLights;
}
void QualitySettings::setPixelLightCount(int count) {
    if (NotNegative("Pixel light count", count)) g.pixelLights = count;
}
int QualitySettings::masterTextureLimit() {
    return g.textureLimit;
}
void QualitySettings::setMasterTextureLimit(int limit) {
    if (NotNegative("Master texture limit", limit)) g.textureLimit = limit;
}
bool QualitySettings::softParticles() {
    return g.softParticles;
}
void QualitySettings::setSoftParticles(bool on) {
    g.softParticles = on;
}
bool QualitySettings::billboardsFaceCameraPosition() {
    return g.billboardsFacePosition;
}
void QualitySettings::setBillboardsFaceCameraPosition(bool on) {
    g.billboardsFacePosition = on;
}
bool QualitySettings::realtimeReflectionProbes() {
    return g.reflectionProbes;
}
void QualitySettings::setRealtimeReflectionProbes(bool on) {
    g.reflectionProbes = on;
}
ShadowQuality QualitySettings::shadows() {
    return g.shadows;
}
void QualitySettings::setShadows(ShadowQuality quality) {
    g.shadows = quality;
}
int QualitySettings::vSyncCount() {
    return g.vSync;
}
void QualitySettings::setVSyncCount(int count) {
    if (NotNegative("Vertical sync count", count)) g.vSync = count;
}
int QualitySettings::antiAliasing() {
    return g.antiAliasing;
}
void QualitySettings::setAntiAliasing(int samples) {
    if (NotNegative("Anti-aliasing sample count", samples)) g.antiAliasing = samples;
}

void QualitySettings::reset() {
    // Assigning a fresh record covers each field, including ones added later.
    g = Settings{};
}
