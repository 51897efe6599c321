/*
 * Recomputes the displayed colour from whether there is a sprite or texture to show.
 */
#include "ui/UIImage.h"

#include "engine/SceneObject.h"

namespace {
const Color kClear{0, 0, 0, 0};
const Color kWhite{1, 1, 1, 1};

Color Shown(const Color& backup) {
    return backup == kClear ? kWhite : backup;
}
}  // namespace

void UIImage::JudgeSprite() {
    // This replaces the current colour, so a tint applied through set_color alone lasts until the
    // next call.
    setColor(sprite() ? Shown(BackupColor) : kClear);
}

void UIRawImage::JudgeTexture() {
    setColor(hasTexture() ? Shown(BackupColor) : kClear);
}

void UIRawImage::UpdateChildrenAlpha(float value) {
    for (Graphic* g : sceneObject()->getAllInChildren<Graphic>(true)) {
        Color c = g->color();
        c.a = value;
        g->setColor(c);
    }
}
