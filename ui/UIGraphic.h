#pragma once
// A plain graphic with nothing of its own: it draws its rect in its colour and takes ray casts
// like any graphic (an invisible or tinted hit area on screen templates).
#include "engine/Graphic.h"

class UIGraphic : public Graphic {
    ENGINE_COMPONENT(UIGraphic)
    ENGINE_CLONEABLE(UIGraphic)
};
