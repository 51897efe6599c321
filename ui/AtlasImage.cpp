/*
 * Looks a sprite up by name in the atlas and shows it, reporting whether the image changed.
 */
#include "ui/AtlasImage.h"

bool AtlasImage::SetSprite(std::string_view spriteName) {
    if (Sprite* s = sprite(); s && s->name() == spriteName) return false;
    SpriteAtlas* atlas = spriteAtlas.get();
    if (!atlas) return false;
    Sprite* found = atlas->getSprite(spriteName);
    if (!found) return false;
    setSprite(found);
    return true;
}
