// Something an interface draws in its rect: a colour, a material and a mesh it rebuilds when marked
// dirty, and whether it takes pointer ray casts. Widgets derive from it (images, texts, raw
// images), build their own mesh by overriding populateMesh, and narrow the hit test where they
// filter (alpha hit threshold, masks). Mesh modifiers on the same object rework the mesh after it
// is populated, in component order.
#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/VertexHelper.h"

#include <string>
#include <utility>

class Camera;
class Canvas;
class Material;
class RectTransform;
class Texture2D;

class Graphic : public Behaviour {
    ENGINE_COMPONENT(Graphic)
    ENGINE_CLONEABLE(Graphic)
public:
    const Color& color() const { return color_; }
    // Marks the vertices dirty when the colour changes.
    void setColor(const Color& c);
    bool raycastTarget() const { return raycastTarget_; }
    void setRaycastTarget(bool on) { raycastTarget_ = on; }

    // Null when the object has no rect transform.
    RectTransform* rectTransform() const;
    // The nearest enabled canvas on the object or above it; null when it is under none.
    Canvas* canvas() const;

    // Whether a ray cast at this screen point, already inside the rect, hits this graphic.
    // eventCamera is the camera its canvas is seen through (null for canvases drawn over the
    // screen). The plain graphic takes its whole rect. Filter components on the object and its
    // parents are asked besides (engine/RaycastFilter.h).
    virtual bool acceptsRaycast(const Vector2& screenPoint, const Camera* eventCamera) const { return true; }

    // The material set on this graphic, or the shared default interface material when none is
    // (or the set one was destroyed). Setting null goes back to the default.
    Material* material() const;
    void setMaterial(Material* m);
    bool hasCustomMaterial() const;
    static Material* defaultMaterial();
    // The texture the graphic draws with; the plain graphic draws the white texture.
    virtual Texture2D* mainTexture() const;
    // A small all-white texture with pixels, shared by every graphic without a texture of its own.
    static Texture2D* whiteTexture();

    // Dirty marks queue the graphic for the rebuild at the frame's interface update (see
    // CanvasUpdate). Subclasses may override the marks to do more, calling the base.
    virtual void setVerticesDirty();
    virtual void setMaterialDirty();
    void setAllDirty() {
        setVerticesDirty();
        setMaterialDirty();
    }
    bool verticesDirty() const { return verticesDirty_; }
    bool materialDirty() const { return materialDirty_; }

    // Rebuilds what is dirty now: the mesh (populateMesh, then every enabled mesh modifier on the
    // object in component order) and the material. Clears the flags afterwards, so marks the
    // graphic sets on itself while it builds are dropped.
    void rebuild();
    // The mesh of the last rebuild.
    const GraphicMesh& mesh() const { return mesh_; }
    // Counts mesh rebuilds (readers that cache results of a rebuild compare it).
    int meshVersion() const { return meshVersion_; }

    // Fills the helper with this graphic's vertices. The plain graphic: one quad over its rect in
    // its colour, corners bottom-left, top-left, top-right, bottom-right, uv0 0..1.
    virtual void populateMesh(VertexHelper& vh);

    void onEnabled() override;
    void onDisabled() override;
    void onRectSizeChanged() override;

    // The camera the graphic's canvas is seen through (null: drawn over the screen).
    Camera* eventCamera() const;
    // The local point under a screen point, through eventCamera(); false when the ray misses the
    // rect's plane or there is no rect transform.
    bool screenPointToLocal(const Vector2& screenPoint, Vector2& local) const;

    Graphic() = default;
    // A copy has its own (dirty, unqueued) mesh.
    Graphic(const Graphic& other);

protected:
    // The quad populateMesh adds for a rect, with uv0 spanning uv (x min, y min, x max, y max).
    void addRectQuad(VertexHelper& vh, float xMin, float yMin, float xMax, float yMax,
                     const Vector4& uv) const;

private:
    friend class CanvasUpdate;
    Color color_{1, 1, 1, 1};
    bool raycastTarget_ = true;
    WeakRef<Material> material_;
    bool verticesDirty_ = true;
    bool materialDirty_ = true;
    bool queued_ = false;
    GraphicMesh mesh_;
    int meshVersion_ = 0;
};

// Reworks a graphic's mesh after it is populated: derive and override modifyMesh. Enabling,
// disabling or a rect size change marks the graphic's vertices dirty.
class MeshModifier : public Behaviour {
public:
    std::string_view typeName() const override { return "MeshModifier"; }
    virtual void modifyMesh(VertexHelper& vh) = 0;
    // The graphic on the same object, or null.
    Graphic* graphic() const;
    void onEnabled() override;
    void onDisabled() override;
    void onRectSizeChanged() override;
};
