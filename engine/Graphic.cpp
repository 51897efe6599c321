/*
 * Holds an interface element's colour, material and mesh, and turns changes to them into dirty
 * marks. The first mark puts the graphic in the CanvasUpdate queue, and queued_ keeps later marks
 * from queueing it again. A rebuild then fills a pooled vertex helper through populateMesh, lets
 * the enabled mesh modifiers on the same object rework it, and copies the result into the stored
 * mesh. The default material and white texture are created on first use and shared by the graphics
 * that lack their own.
 */
#include "engine/Graphic.h"

#include <exception>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasUpdate.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Material.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"

namespace {
// Weak references, so a destroyed object reads as null here and the next request creates a new
// one.
WeakRef<Material> g_defaultMaterial;
WeakRef<Texture2D> g_whiteTexture;

// The static initialiser registers the hook once per process, however often the shared objects are
// recreated after a reset.
void hookReset() {
    static const bool hooked = [] {
        Engine::addResetHook([] {
            Object::destroyImmediate(g_defaultMaterial.get());
            Object::destroyImmediate(g_whiteTexture.get());
        });
        return true;
    }();
    (void)hooked;
}
}  // namespace

// The mesh, its version and the flags are left at their defaults. Copying a set queued_ would make
// the copy's marks skip the queue, though only the source had been enqueued.
Graphic::Graphic(const Graphic& other)
    : Behaviour(other),
      color_(other.color_),
      raycastTarget_(other.raycastTarget_),
      material_(other.material_) {}

RectTransform* Graphic::rectTransform() const {
    return dynamic_cast<RectTransform*>(transform());
}

Canvas* Graphic::canvas() const {
    return Canvas::enclosing(sceneObject());
}

void Graphic::setColor(const Color& c) {
    // Exact comparison, so even the smallest colour change rebuilds the mesh, as the colour is
    // baked into the vertices.
    if (c.r == color_.r && c.g == color_.g && c.b == color_.b && c.a == color_.a) return;
    color_ = c;
    setVerticesDirty();
}

Material* Graphic::material() const {
    if (Material* m = material_.get()) return m;
    return defaultMaterial();
}

bool Graphic::hasCustomMaterial() const {
    return material_.get() != nullptr;
}

void Graphic::setMaterial(Material* m) {
    if (material_.get() == m) return;
    material_.reset(m);
    setMaterialDirty();
}

Material* Graphic::defaultMaterial() {
    if (!g_defaultMaterial.get()) {
        hookReset();
        g_defaultMaterial.reset(new Material("Default Interface Material"));
    }
    return g_defaultMaterial.get();
}

Texture2D* Graphic::mainTexture() const {
    return whiteTexture();
}

Texture2D* Graphic::whiteTexture() {
    if (!g_whiteTexture.get()) {
        hookReset();
        auto* t = new Texture2D("White Texture", 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) t->setPixel(x, y, Color32(255, 255, 255, 255));
        g_whiteTexture.reset(t);
    }
    return g_whiteTexture.get();
}

void Graphic::setVerticesDirty() {
    verticesDirty_ = true;
    // Tests queued_ rather than the dirty flag, because a new or copied graphic starts dirty
    // without being queued and would otherwise never be enqueued.
    if (!queued_) {
        queued_ = true;
        CanvasUpdate::enqueue(this);
    }
}

void Graphic::setMaterialDirty() {
    materialDirty_ = true;
    if (!queued_) {
        queued_ = true;
        CanvasUpdate::enqueue(this);
    }
}

namespace {
// Helpers kept with their capacity, one per nesting level (a rebuild may rebuild another graphic),
// so a steady frame rebuilds meshes without allocating.
std::vector<std::unique_ptr<VertexHelper>> g_helpers;
// Index of the next free helper. An outer rebuild takes helper 0 and raises this to 1; one nested
// inside it takes helper 1, then hands it back.
size_t g_helperDepth = 0;

// Scoped loan of one helper, returned by the destructor even when a build throws. The pool stores
// pointers, so growing it for a nested rebuild leaves the outer helper's address valid.
struct PooledHelper {
    VertexHelper* vh;
    PooledHelper() {
        if (g_helperDepth == g_helpers.size()) g_helpers.push_back(std::make_unique<VertexHelper>());
        vh = g_helpers[g_helperDepth++].get();
        vh->clear();
    }
    ~PooledHelper() {
        vh->clear();
        --g_helperDepth;
    }
    PooledHelper(const PooledHelper&) = delete;
    PooledHelper& operator=(const PooledHelper&) = delete;
};
}  // namespace

void Graphic::rebuild() {
    if (verticesDirty_) {
        PooledHelper pooled;
        VertexHelper& vh = *pooled.vh;
        try {
            populateMesh(vh);
            if (SceneObject* o = sceneObject()) {
                for (Component* c : o->components()) {
                    auto* m = dynamic_cast<MeshModifier*>(c);
                    // Modifiers share one helper, so each sees the output of those before it. One
                    // that throws also ends the loop for those after it.
                    if (m && m->isActiveAndEnabled()) m->modifyMesh(vh);
                }
            }
        } catch (const std::exception& e) {
            // A failing override leaves what was built so far, as a failing hook ends only itself.
            EngineLog::exception(e.what(), std::string(typeName()) + ".rebuild on \"" +
                                               (sceneObject() ? sceneObject()->name() : std::string()) +
                                               "\"");
        }
        // Runs after a caught exception too, so the version rises for a partial mesh as well.
        vh.fillMesh(mesh_);
        ++meshVersion_;
        // Cleared after the build: a graphic that marks itself while building (a text swapping in
        // the text it lays out) is not rebuilt again for it.
        verticesDirty_ = false;
    }
    // Nothing renders: the material needs no preparation beyond clearing its mark.
    materialDirty_ = false;
}

void Graphic::addRectQuad(VertexHelper& vh, float xMin, float yMin, float xMax, float yMax,
                          const Vector4& uv) const {
    const Color32 c = color_.toColor32();
    // The uv packs its minimum in x, y and its maximum in z, w, so the top-left corner takes
    // (uv.x, uv.w).
    vh.addQuad({GraphicVertex::at({xMin, yMin, 0}, c, {uv.x, uv.y, 0, 0}),
                GraphicVertex::at({xMin, yMax, 0}, c, {uv.x, uv.w, 0, 0}),
                GraphicVertex::at({xMax, yMax, 0}, c, {uv.z, uv.w, 0, 0}),
                GraphicVertex::at({xMax, yMin, 0}, c, {uv.z, uv.y, 0, 0})});
}

void Graphic::populateMesh(VertexHelper& vh) {
    // Clearing before the rect check means a graphic without a rect transform ends up with an
    // empty mesh.
    vh.clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    // The rect is relative to the pivot: 100 by 50 with a centred pivot spans -50..50 and -25..25.
    addRectQuad(vh, r.x, r.y, r.x + r.width, r.y + r.height, {0, 0, 1, 1});
}

void Graphic::onEnabled() {
    setAllDirty();
}

void Graphic::onDisabled() {}

void Graphic::onRectSizeChanged() {
    setVerticesDirty();
}

Camera* Graphic::eventCamera() const {
    Canvas* c = canvas();
    if (!c) return nullptr;
    Canvas* root = c->rootCanvas();
    // The root canvas decides, since nested canvases are seen through its camera.
    return root && !root->usesScreenCoordinates() ? root->viewingCamera() : nullptr;
}

bool Graphic::screenPointToLocal(const Vector2& screenPoint, Vector2& local) const {
    RectTransform* rt = rectTransform();
    return rt && rt->screenPointToLocalPoint(screenPoint, eventCamera(), local);
}

Graphic* MeshModifier::graphic() const {
    SceneObject* o = sceneObject();
    return o ? o->get<Graphic>() : nullptr;
}

void MeshModifier::onEnabled() {
    if (Graphic* g = graphic()) g->setVerticesDirty();
}

// The rebuild skips disabled modifiers, so marking here is what takes this one's effect out of the
// mesh.
void MeshModifier::onDisabled() {
    if (Graphic* g = graphic()) g->setVerticesDirty();
}

void MeshModifier::onRectSizeChanged() {
    if (Graphic* g = graphic()) g->setVerticesDirty();
}
