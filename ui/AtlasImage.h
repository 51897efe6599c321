#pragma once
// An image that shows a sprite taken by name from the sprite atlas set on its template.
#include <string_view>

#include "engine/Image.h"
#include "engine/Object.h"
#include "engine/SpriteAtlas.h"

class AtlasImage : public Image {
    ENGINE_COMPONENT(AtlasImage)
    ENGINE_CLONEABLE(AtlasImage)
public:
    WeakRef<SpriteAtlas> spriteAtlas;

    // False when that sprite already shows, without an atlas, or when the atlas lacks the name
    // (the current sprite then stays).
    bool SetSprite(std::string_view spriteName);
};
