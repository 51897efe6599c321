/*
 * Toggles one weakly held object, doing nothing once it is gone; each operation ignores the counts
 * that the other one acts on.
 */
#include "effects/BattleTrainSoundPlayAndStop.h"

void BattleTrainSoundPlayAndStop::onStarted() {
    if (SceneObject* o = gameobj.get()) o->setActive(false);
}

void BattleTrainSoundPlayAndStop::PlayTrainSound(int32_t num) {
    if (SceneObject* o = gameobj.get(); o && num > 0) o->setActive(true);
}

void BattleTrainSoundPlayAndStop::StopTrainSound(int32_t num) {
    if (SceneObject* o = gameobj.get(); o && num <= 0) o->setActive(false);
}
