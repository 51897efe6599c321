/*
 * Redirects the references of a cloned container to the cloned controls, one list at a time,
 * through the map it is given.
 */
#include "ui/UIElementContainer.h"

#include "engine/Canvas.h"
#include "engine/CloneMap.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/LegacyAnimation.h"
#include "engine/Mask.h"
#include "engine/RawImage.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "kits/uitween/Tweener.h"
#include "ui/SceneModelEvent.h"

namespace Saroq {

// The defaulted copy constructor copies the lists as they are, so until this runs a clone still
// refers to its template's controls. A list added to the class needs its own line here, or scripts
// on a clone would act on the template.
void UIElementContainer::remapReferences(const CloneMap& map) {
    map.remapAll(_gameObjectList);
    map.remapAll(_rectTransformList);
    map.remapAll(_canvasList);
    map.remapAll(_textList);
    map.remapAll(_imageList);
    map.remapAll(_rawImageList);
    map.remapAll(_maskList);
    map.remapAll(_buttonList);
    map.remapAll(_toggleList);
    map.remapAll(_sliderList);
    map.remapAll(_scrollbarList);
    map.remapAll(_dropdownList);
    map.remapAll(_inputFieldList);
    map.remapAll(_scrollRectList);
    map.remapAll(_animationList);
    map.remapAll(_interactionSceneObjList);
    map.remapAll(_eventListenerList);
    map.remapAll(_tweenerList);
}

}  // namespace Saroq
