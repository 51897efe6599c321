/*
 * Drives two material floats through a repeating cycle of gap and play time. onStarted picks the
 * material once, and onFrame hands it to Pulse with a separate clock for each property, so neither
 * cycle affects the other.
 */
#include "effects/SetTVDistortion_update.h"

#include "engine/Graphic.h"
#include "engine/Random.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

void SetTVDistortion_update::onStarted() {
    if (Graphic* g = sceneObject()->get<Graphic>()) {
        mat = WeakRef<Material>(g->material());
        return;
    }
    if (MeshRenderer* r = sceneObject()->get<MeshRenderer>()) {
        mRender = WeakRef<MeshRenderer>(r);
        mat = WeakRef<Material>(r->material());
    }
}

// With a gap of 5 and a play time of 2, nothing is written before 5, random values are written up
// to 7, and the first frame past 7 writes 0 and restarts the clock.
void SetTVDistortion_update::Pulse(Material& m, const char* property, float& time, float gap, float play,
                                   float lo, float hi) {
    time += Time::deltaTime();
    if (time < gap) return;
    if (time <= gap + play) {
        m.setFloat(property, Random::range(lo, hi));
    } else {
        time = 0;
        m.setFloat(property, 0);
    }
}

void SetTVDistortion_update::onFrame() {
    Material* m = mat.get();
    if (!m) return;
    Pulse(*m, "_DistortionAmplitude", curTime1, gapTimeDistortionAmplitude, playTimeDistortionAmplitude,
          minDistortionAmplitude, maxDistortionAmplitude);
    Pulse(*m, "_ColorScatterStrength", curTime2, gapTimeColorScatterStrength, playTimeColorScatterStrength,
          minColorScatterStrength, maxColorScatterStrength);
}
