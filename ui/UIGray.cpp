#include "ui/UIGray.h"

#include "engine/EngineLog.h"
#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/Shader.h"

WeakRef<Material> UIGray::grayMat;

Material* UIGray::GetGrayMat() {
    if (Material* m = grayMat.get()) return m;
    Shader* shader = Shader::find("Custom/UI-Gray");
    if (!shader) {
        EngineLog::log("null");
        return nullptr;
    }
    // Kept for the life of the engine (an engine reset destroys it; the next call makes another).
    auto* m = new Material("UI-Gray", shader);
    grayMat = m;
    return m;
}

void UIGray::SetUIGray(Image* img) {
    if (!img) return;
    img->setMaterial(GetGrayMat());
    img->setMaterialDirty();
}

void UIGray::Recovery(Image* img) {
    if (img) img->setMaterial(nullptr);
}
