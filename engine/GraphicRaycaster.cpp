#include "engine/GraphicRaycaster.h"

#include <cmath>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Graphic.h"
#include "engine/RaycastFilter.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

namespace {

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

    void visit(SceneObject* o, Canvas* canvas, bool groupsAllow) {
        if (!o->activeInHierarchy()) return;
        const size_t filterMark = filters.size();
        Canvas* own = nullptr;
        bool ownGroupsBlock = true, ignoresParents = false;
        for (Component* c : o->components()) {
            if (!own)
                if (auto* cv = dynamic_cast<Canvas*>(c); cv && cv->enabled()) own = cv;
            if (auto* g = dynamic_cast<CanvasGroup*>(c); g && g->enabled()) {
                ownGroupsBlock = ownGroupsBlock && g->blocksRaycasts();
                ignoresParents = ignoresParents || g->ignoreParentGroups();
            }
            if (auto* f = dynamic_cast<const RaycastFilter*>(c); f && c->isActiveAndEnabled())
                filters.push_back(f);
        }
        // As CanvasGroup::raycastsAllowed folds them: the groups here, then those above unless one
        // here ignores its parents.
        const bool allowed = ownGroupsBlock && (ignoresParents || groupsAllow);
        Canvas* here = own ? own : canvas;
        if (here) {
            for (Component* c : o->components()) {
                auto* g = dynamic_cast<Graphic*>(c);
                if (!g || !g->isActiveAndEnabled()) continue;
                const int d = (*depth)++;
                if (!allowed || !g->raycastTarget()) continue;
                test(*g, here, d);
            }
        }
        for (Transform* child : o->transform()->children()) visit(child->sceneObject(), here, allowed);
        filters.resize(filterMark);
    }

    void test(Graphic& g, Canvas* canvas, int d) {
        RectTransform* rt = g.rectTransform();
        if (!rt) return;
        Vector2 local;
        if (overlay ? !rt->screenPointToLocalPoint(point, local) : !rt->rayToLocalPoint(ray, local)) return;
        if (!rt->containsLocalPoint(local)) return;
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
        r.worldPosition = rt->transformPoint(Vector3{local.x, local.y, 0.0f});
        r.worldNormal = rt->rotation() * Vector3::back();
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
    if (walk.camera) walk.ray = walk.camera->screenPointToRay(Vector3{screenPoint.x, screenPoint.y, 0.0f});
    walk.out = &out;
    walk.depth = &depth;
    // The groups and filters above the root canvas's object count too.
    SceneObject* top = root->sceneObject();
    const bool allowed = top->parentObject() ? CanvasGroup::raycastsAllowed(top->parentObject()) : true;
    walk.visit(top, nullptr, allowed);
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
