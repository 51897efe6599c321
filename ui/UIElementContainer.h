// The controls of a screen template listed per kind in template order, so a script reaches the
// fifth text or the second button of its screen by position. It references the components and
// owns none of them; it has no behaviour of its own.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

class Button;
class Canvas;
class Image;
class InputField;
class LegacyAnimation;
class Mask;
class RawImage;
class RectTransform;
class SceneObject;
class ScrollView;
class Scrollbar;
class Slider;
class Text;
class Toggle;
class Tweener;
class SceneModelEvent;

namespace Saroq {

enum class UIScriptType { Native = 0, Lua = 1 };

class UIElementContainer : public Behaviour {
    ENGINE_COMPONENT(UIElementContainer)
    ENGINE_CLONEABLE(UIElementContainer)
public:
    template <class T>
    using List = std::vector<WeakRef<T>>;

    UIScriptType _scriptType = UIScriptType::Native;
    List<SceneObject> _gameObjectList;
    List<RectTransform> _rectTransformList;
    List<Canvas> _canvasList;
    List<Text> _textList;
    List<Image> _imageList;
    List<RawImage> _rawImageList;
    List<Mask> _maskList;
    List<Button> _buttonList;
    List<Toggle> _toggleList;
    List<Slider> _sliderList;
    List<Scrollbar> _scrollbarList;
    // The engine has no drop-down control yet: any component stands in the list.
    List<Component> _dropdownList;
    List<InputField> _inputFieldList;
    List<ScrollView> _scrollRectList;
    List<LegacyAnimation> _animationList;
    List<SceneModelEvent> _interactionSceneObjList;
    // The pointer-event relays (EventListener components), held by their component base.
    List<Component> _eventListenerList;
    List<Tweener> _tweenerList;

    UIElementContainer() = default;
    UIElementContainer(const UIElementContainer&) = default;

    // Copies of a template list the copies' controls.
    void remapReferences(const CloneMap& map) override;
};

}  // namespace Saroq
