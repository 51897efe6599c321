#pragma once
// Images that hide themselves while they have nothing to show: without a sprite (UIImage) or a
// texture (UIRawImage) the colour goes to transparent black; once one is set the remembered colour
// comes back (white when the remembered one is transparent black), so an empty slot never shows a
// white box.
#include "engine/Color.h"
#include "engine/Image.h"
#include "engine/RawImage.h"

class UIImage : public Image {
    ENGINE_COMPONENT(UIImage)
    ENGINE_CLONEABLE(UIImage)
public:
    Color BackupColor{1, 1, 1, 1};

    void onCreated() override {
        BackupColor = color();
        JudgeSprite();
    }
    // The image's colour itself; the backup is left as it is.
    const Color& _color() const { return color(); }
    void set_color(const Color& c) { setColor(c); }
    Sprite* _sprite() {
        JudgeSprite();
        return sprite();
    }
    void set_sprite(Sprite* s) {
        setSprite(s);
        JudgeSprite();
    }
    void JudgeSprite();
};

class UIRawImage : public RawImage {
    ENGINE_COMPONENT(UIRawImage)
    ENGINE_CLONEABLE(UIRawImage)
public:
    Color BackupColor{1, 1, 1, 1};

    void onCreated() override { JudgeTexture(); }
    const Color& _color() const { return color(); }
    void set_color(const Color& c) { setColor(c); }
    Texture2D* _texture() {
        JudgeTexture();
        return texture();
    }
    void set_texture(Texture2D* t) {
        setTexture(t);
        JudgeTexture();
    }
    // A render texture counts as something to show.
    void JudgeTexture();
    // Every graphic of the subtree (inactive ones and this one included) keeps its red, green and
    // blue and gets this alpha.
    void UpdateChildrenAlpha(float value);
};
