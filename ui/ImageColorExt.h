#pragma once
// A colour ramp along a horizontally filled image (a progress or energy bar): solid start colour
// up to startScale of the width, a gradient from the start colour to the end colour up to the fill
// amount, and transparency beyond it. Works on the mesh the image builds; changing the settings
// marks nothing, so a change shows at the image's next rebuild.
#include "engine/Color.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/Vector4.h"

class Image;
class RectTransform;

class ImageColorExt : public MeshModifier {
    ENGINE_COMPONENT(ImageColorExt)
    ENGINE_CLONEABLE(ImageColorExt)
public:
    Color color{1, 1, 1, 1};       // end colour
    Color startColor{1, 1, 1, 1};  // start colour
    float startScale = 0.3f;
    float endScale = 0.7f;  // replaced by the fill amount at every rebuild
    WeakRef<RectTransform> rectSelf;
    float width = 0.0f, height = 0.0f;
    WeakRef<Image> img;
    bool isEnable = false;
    Vector4 outUV;  // the sprite's outer UV (x min, y min, x max, y max)

    void onStarted() override { CacheValues(); }
    void SetComEnable(bool isenable) { isEnable = isenable; }
    void SetStartEndScale(float start, float end) {
        startScale = start;
        endScale = end;
    }
    void SetStartEndColor(const Color& start, const Color& end) {
        startColor = start;
        color = end;
    }
    // Atlas UV to 0..1 sprite UV and back. A UV rect of no width (or height) answers 0 for that
    // component instead of dividing by zero.
    Vector2 NormalizeAtlasSpriteUV(const Vector2& uv) const;
    Vector2 ReverseNormalizeAtlasSpriteUV(const Vector2& uv) const;

    void modifyMesh(VertexHelper& vh) override;

private:
    void CacheValues();
};
