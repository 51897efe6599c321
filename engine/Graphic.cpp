#include "engine/Graphic.h"

#include "engine/Canvas.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

Canvas* Graphic::canvas() const {
    return Canvas::enclosing(sceneObject());
}
