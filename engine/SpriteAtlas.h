// Sprites, sprite atlases, and the late binding of atlases: an interface sprite whose atlas is not
// in memory raises a request (tag + callback taking the atlas) that the game answers by loading the
// atlas; registering an atlas raises the registration event.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Rect.h"
#include "engine/Texture.h"
#include "engine/Vector2.h"
#include "engine/Vector4.h"

class Texture2D;
class SpriteAtlas;

class Sprite : public Object {
public:
    Sprite(std::string name, Texture2D* texture, Rect rect, Vector2 pivot)
        : Object(std::move(name)), texture_(texture), rect_(rect), pivot_(pivot) {}
    Texture2D* texture() const { return texture_.get(); }
    const Rect& rect() const { return rect_; }
    Vector2 pivot() const { return pivot_; }
    // Border widths in texture pixels (left, bottom, right, top) that sliced images keep unscaled.
    // Negative or non-finite widths are refused with an error.
    const Vector4& border() const { return border_; }
    void setBorder(const Vector4& b);
    bool hasBorder() const { return border_.x > 0 || border_.y > 0 || border_.z > 0 || border_.w > 0; }
    // The sprite's rect in its texture as fractions (x min, y min, x max, y max); the inner one
    // inside the border. Without a texture: (0, 0, 1, 1) for both.
    Vector4 outerUV() const;
    Vector4 innerUV() const;

private:
    WeakRef<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    Vector4 border_;
};

class SpriteAtlas : public Object {
public:
    SpriteAtlas(std::string name, std::string tag) : Object(std::move(name)), tag_(std::move(tag)) {}
    ~SpriteAtlas() override;
    const std::string& tag() const { return tag_; }
    // The atlas owns its sprites.
    Sprite* addSprite(std::string name, Texture2D* texture, Rect rect, Vector2 pivot);
    Sprite* getSprite(std::string_view name) const;
    size_t spriteCount() const { return sprites_.size(); }
    const std::vector<Sprite*>& sprites() const { return sprites_; }

private:
    std::string tag_;
    std::vector<Sprite*> sprites_;
};

class SpriteAtlasBinding {
public:
    using AtlasCallback = std::function<void(SpriteAtlas*)>;
    using RequestHandler = std::function<void(const std::string& tag, const AtlasCallback& answer)>;
    using RegisteredHandler = std::function<void(SpriteAtlas*)>;

    // Subscriptions answer an id for removal.
    static int addRequestHandler(RequestHandler h);
    static void removeRequestHandler(int id);
    static int addRegisteredHandler(RegisteredHandler h);
    static void removeRegisteredHandler(int id);
    static size_t requestHandlerCount();
    static size_t registeredHandlerCount();

    // Raised by the interface toolkit for a tag it cannot resolve. An answer registers the atlas.
    // False when nobody listens.
    static bool requestAtlas(const std::string& tag, AtlasCallback onAtlas = {});
    // Makes the atlas known to the toolkit and tells the registration listeners.
    static void registerAtlas(SpriteAtlas* atlas);
    static SpriteAtlas* registered(std::string_view tag);
    static void reset();
};
