/*
 * Pushes colours and sprites onto the listed graphics and images as pointer events arrive. A press
 * sets the colour, the shared sprite and the per-image sprites together, a release reverts all
 * three, and hover changes the colour alone.
 */
#include "ui/UIGraphicColor.h"

#include "engine/CloneMap.h"

void UIGraphicColor::SetColor(const Color& color) {
    for (auto& g : graphList)
        if (Graphic* graphic = g.get()) graphic->setColor(color);
}

void UIGraphicColor::SetSprite(Sprite* sprite) {
    for (auto& i : imageList)
        if (Image* img = i.get()) img->setSprite(sprite);
}

void UIGraphicColor::SetButtonImage(bool isDown) {
    for (ButtonImage& b : buttonImageList)
        if (Image* img = b.buttonImage.get())
            img->setSprite(isDown ? b.pressedSprite.get() : b.normalSprite.get());
}

void UIGraphicColor::onPointerDown(PointerEventData&) {
    SetColor(pressedColor);
    SetSprite(pressedSprite.get());
    SetButtonImage(true);
}

void UIGraphicColor::onPointerUp(PointerEventData&) {
    SetColor(normalColor);
    SetSprite(normalSprite.get());
    SetButtonImage(false);
}

void UIGraphicColor::remapReferences(const CloneMap& map) {
    map.remapAll(graphList);
    map.remapAll(imageList);
    // Just the image is remapped; both sprites of a pair stay as copied, so a clone shows the
    // template's sprites.
    for (ButtonImage& b : buttonImageList) b.buttonImage = map.remap(b.buttonImage);
}
