// A light: a colour and an intensity, shining along its object's forward direction. Headless:
// the values are held for whoever reads them (shadow projection, tints).
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Vector3.h"

class Light : public Behaviour {
    ENGINE_COMPONENT(Light)
    ENGINE_CLONEABLE(Light)
public:
    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }
    float intensity() const { return intensity_; }
    void setIntensity(float v) { intensity_ = v; }
    // The world direction the light shines in (its object's forward); forward of the world when
    // the light sits on no object.
    Vector3 direction() const;

private:
    Color color_ = Color::white();
    float intensity_ = 1.0f;
};
