#include "engine/GraphicRaycaster.h"

#include <cmath>
#include <cstdint>
#include <typeinfo>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/RaycastFilter.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace {

// What the walk needs to know of a component, found once per dynamic type: a failed cross-cast
// to an interface costs far more than this look-up, and a canvas holds few types.
enum TypeBits : uint8_t { kIsGraphic = 1, kIsCanvas = 2, kIsGroup = 4, kIsFilter = 8 };

uint8_t typeBits(Component* c) {
    struct Entry {
        const std::type_info* type;
        uint8_t bits;
    };
    static std::vector<Entry> cache;
    const std::type_info* t = &typeid(*c);
    for (const Entry& e : cache)
        if (e.type == t) return e.bits;
    uint8_t bits = 0;
    if (dynamic_cast<Graphic*>(c)) bits |= kIsGraphic;
    if (dynamic_cast<Canvas*>(c)) bits |= kIsCanvas;
    if (dynamic_cast<CanvasGroup*>(c)) bits |= kIsGroup;
    if (dynamic_cast<RaycastFilter*>(c)) bits |= kIsFilter;
    cache.push_back({t, bits});
    return bits;
}

// Where a line meets the rect's plane, in its local units, as RectTransform's queries find it
// but without their refresh (the walk refreshed the whole canvas first). wholeLine: both ways
// (over the screen); else only ahead of the origin.
bool lineToLocal(const RectTransform& rt, const Vector3& origin, const Vector3& direction, bool wholeLine,
                 Vector2& local) {
    const Vector3 normal = rt.rotation() * Vector3::back();
    const float along = Vector3::dot(direction, normal);
    if (std::fabs(along) < 1e-6f) return false;
    const float t = Vector3::dot(rt.position() - origin, normal) / along;
    if (!wholeLine && t < 0.0f) return false;
    const Vector3 p = rt.inverseTransformPoint(origin + direction * t);
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    local = Vector2{p.x, p.y};
    return true;
}

// One cast over one root canvas, walked top-down so that the enclosing canvas, the canvas groups'
// verdict and the filters above each object are carried along instead of looked up per graphic.
struct CanvasWalk {
    Vector2 point;
    bool overlay = true;
    Camera* camera = nullptr;
    Ray ray;
    std::vector<const RaycastFilter*> filters;  // on the objects from the root down to the current one
    std::vector<RaycastResult>* out = nullptr;
    int* depth = nullptr;

    static RectTransform* rectOf(Transform* t) {
        const std::type_info& type = typeid(*t);
        if (type == typeid(RectTransform)) return static_cast<RectTransform*>(t);
        if (type == typeid(Transform)) return nullptr;
        return dynamic_cast<RectTransform*>(t);
    }

    // parentSize: the size of the parent's rect (zero when the parent has no rect transform), so
    // each rect follows from its parent's as RectTransform::rect computes it, without walking up.
    void visit(SceneObject* o, Canvas* canvas, bool groupsAllow, Vector2 parentSize) {
        if (!o->activeInHierarchy()) return;
        RectTransform* rt = rectOf(o->transform());
        Rect rect;
        if (rt) {
            const Vector2 span = rt->anchorMax() - rt->anchorMin();
            const Vector2 size{parentSize.x * span.x + rt->sizeDelta().x,
                               parentSize.y * span.y + rt->sizeDelta().y};
            rect = Rect{-rt->pivot().x * size.x, -rt->pivot().y * size.y, size.x, size.y};
        }
        const size_t filterMark = filters.size();
        Canvas* own = nullptr;
        bool ownGroupsBlock = true, ignoresParents = false;
        bool hasGraphics = false;
        for (Component* c : o->components()) {
            const uint8_t bits = typeBits(c);
            if (!bits) continue;
            hasGraphics = hasGraphics || (bits & kIsGraphic);
            if ((bits & kIsCanvas) && !own && c->enabled()) own = static_cast<Canvas*>(c);
            if (bits & kIsGroup) {
                auto* g = static_cast<CanvasGroup*>(c);
                if (g->enabled()) {
                    ownGroupsBlock = ownGroupsBlock && g->blocksRaycasts();
                    ignoresParents = ignoresParents || g->ignoreParentGroups();
                }
            }
            if ((bits & kIsFilter) && c->isActiveAndEnabled())
                filters.push_back(dynamic_cast<const RaycastFilter*>(c));
        }
        // As CanvasGroup::raycastsAllowed folds them: the groups here, then those above unless one
        // here ignores its parents.
        const bool allowed = ownGroupsBlock && (ignoresParents || groupsAllow);
        Canvas* here = own ? own : canvas;
        if (here && hasGraphics) {
            for (Component* c : o->components()) {
                if (!(typeBits(c) & kIsGraphic)) continue;
                auto* g = static_cast<Graphic*>(c);
                if (!g->isActiveAndEnabled()) continue;
                const int d = (*depth)++;
                if (!allowed || !g->raycastTarget() || !rt) continue;
                test(*g, *rt, rect, here, d);
            }
        }
        const Vector2 size = rt ? rect.size() : Vector2{};
        for (Transform* child : o->transform()->children()) visit(child->sceneObject(), here, allowed, size);
        filters.resize(filterMark);
    }

    void test(Graphic& g, RectTransform& rt, const Rect& rect, Canvas* canvas, int d) {
        Vector2 local;
        const bool met =
            overlay ? lineToLocal(rt, Vector3{point.x, point.y, 0.0f}, Vector3::forward(), true, local)
                    : lineToLocal(rt, ray.origin, ray.direction, false, local);
        if (!met) return;
        // Edges included, as RectTransform::containsLocalPoint.
        if (local.x < rect.xMin() || local.x > rect.xMax() || local.y < rect.yMin() || local.y > rect.yMax())
            return;
        if (!g.acceptsRaycast(point, camera)) return;
        for (const RaycastFilter* f : filters)
            if (!f->isRaycastLocationValid(point, camera)) return;
        RaycastResult r;
        r.object = g.sceneObject();
        r.graphic = &g;
        r.canvas = canvas;
        r.camera = camera;
        r.sortingOrder = canvas->effectiveSortingOrder();
        r.depth = d;
        r.screenPosition = point;
        r.overlay = overlay;
        r.worldPosition = rt.transformPoint(Vector3{local.x, local.y, 0.0f});
        r.worldNormal = rt.rotation() * Vector3::back();
        r.distance = overlay ? 0.0f : Vector3::dot(r.worldPosition - ray.origin, ray.direction);
        out->push_back(r);
    }
};

}  // namespace

void GraphicRaycaster::raycastCanvas(Canvas* root, const Vector2& screenPoint,
                                     std::vector<RaycastResult>& out, int& depth) {
    if (!root || !root->isActiveAndEnabled()) return;
    if (!std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return;
    CanvasWalk walk;
    walk.point = screenPoint;
    walk.overlay = root->usesScreenCoordinates();
    walk.camera = root->viewingCamera();
    if (!walk.overlay && !walk.camera) return;  // a world canvas without an event camera takes no touches
    root->fitToScreen();
    if (RectTransform* rt = root->rectTransform()) rt->refreshLayout();
    if (walk.camera) walk.ray = walk.camera->screenPointToRay(Vector3{screenPoint.x, screenPoint.y, 0.0f});
    walk.out = &out;
    walk.depth = &depth;
    // The groups and filters above the root canvas's object count too.
    SceneObject* top = root->sceneObject();
    const bool allowed = top->parentObject() ? CanvasGroup::raycastsAllowed(top->parentObject()) : true;
    RectTransform* rootRect = root->rectTransform();
    walk.visit(top, nullptr, allowed, rootRect ? rootRect->parentRect().size() : Vector2{});
}

void GraphicRaycaster::raycast(const Vector2& screenPoint, std::vector<RaycastResult>& out) const {
    Canvas* c = Canvas::enclosing(sceneObject());
    if (!c) return;
    std::vector<RaycastResult> hits;
    int depth = 0;
    raycastCanvas(c->rootCanvas(), screenPoint, hits, depth);
    EventSystem::sortHits(hits);
    out.insert(out.end(), hits.begin(), hits.end());
}
