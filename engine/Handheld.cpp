/*
 * Counts vibration requests in one plain process-wide int, starting at zero.
 */
#include "engine/Handheld.h"

namespace {
int g_vibrations = 0;
}  // namespace

void Handheld::vibrate() {
    ++g_vibrations;
}
int Handheld::vibrationCount() {
    return g_vibrations;
}
void Handheld::reset() {
    g_vibrations = 0;
}
