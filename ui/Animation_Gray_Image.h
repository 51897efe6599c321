#pragma once
// An image whose own material (shader "Custom/UI-Gray-Animation") switches between colour and gray
// by a flag that animations may drive; the material hears of the flag only when it changes.
#include <optional>

#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/Object.h"

class Animation_Gray_Image : public Image {
    ENGINE_COMPONENT(Animation_Gray_Image)
    ENGINE_CLONEABLE(Animation_Gray_Image)
public:
    bool isGary = false;
    std::optional<bool> lastIsGray;

    void onCreated() override;
    void onFrame() override;
    void onDestroyed() override;

    Animation_Gray_Image() = default;
    // A copy makes its own material when it is created.
    Animation_Gray_Image(const Animation_Gray_Image& o) : Image(o), isGary(o.isGary) {}

private:
    WeakRef<Material> m_grayMat;
};
