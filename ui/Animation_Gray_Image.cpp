#include "ui/Animation_Gray_Image.h"

#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Shader.h"

void Animation_Gray_Image::onCreated() {
    Shader* shader = Shader::find("Custom/UI-Gray-Animation");
    if (!shader) {
        EngineLog::log("null");
        return;
    }
    auto* m = new Material("UI-Gray-Animation (" + sceneObject()->name() + ")", shader);
    m_grayMat = m;
    setMaterial(m);
}

void Animation_Gray_Image::onFrame() {
    if (lastIsGray && *lastIsGray == isGary) return;
    // Only the image's own material: without the shader the image draws with the shared default
    // material, which must not carry one image's gray switch to every other graphic.
    Material* m = m_grayMat.get();
    if (!m || material() != m) return;
    m->setInt("_SetGray", isGary ? 1 : -1);
    lastIsGray = isGary;
}

void Animation_Gray_Image::onDestroyed() {
    if (Material* m = m_grayMat.get()) Object::destroy(m);
    m_grayMat = nullptr;
}
