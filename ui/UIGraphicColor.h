#pragma once
// Colour and sprite swaps of a set of graphics and images on press and hover: pressed, normal and
// highlighted colours for graphList, pressed and normal sprites for imageList (an unset sprite
// clears theirs), and per-image sprite pairs in buttonImageList.
#include <vector>

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Graphic.h"
#include "engine/Image.h"
#include "engine/Object.h"

class UIGraphicColor : public Behaviour,
                       public PointerEnterHandler,
                       public PointerExitHandler,
                       public PointerDownHandler,
                       public PointerUpHandler {
    ENGINE_COMPONENT(UIGraphicColor)
    ENGINE_CLONEABLE(UIGraphicColor)
public:
    struct ButtonImage {
        WeakRef<Image> buttonImage;
        WeakRef<Sprite> normalSprite, pressedSprite;
    };

    std::vector<WeakRef<Graphic>> graphList;
    std::vector<WeakRef<Image>> imageList;
    Color normalColor{1, 1, 1, 1}, pressedColor{1, 1, 1, 1}, highlightedColor{1, 1, 1, 1};
    WeakRef<Sprite> normalSprite, pressedSprite;
    std::vector<ButtonImage> buttonImageList;

    void SetColor(const Color& color);
    void SetSprite(Sprite* sprite);
    void SetButtonImage(bool isDown);

    void onPointerDown(PointerEventData&) override;
    void onPointerUp(PointerEventData&) override;
    void onPointerEnter(PointerEventData&) override { SetColor(highlightedColor); }
    void onPointerExit(PointerEventData&) override { SetColor(normalColor); }
    void remapReferences(const CloneMap& map) override;
};
