#pragma once
// Marks a mesh whose visibility bone is a dye bone ("bone_dye" in its name). Only the marker the
// importer adds lives here; the dyeing itself comes with the model runtime.
#include "engine/Component.h"

class CVornEffectBoneDye : public Component {
    ENGINE_COMPONENT(CVornEffectBoneDye)
    ENGINE_CLONEABLE(CVornEffectBoneDye)
};
