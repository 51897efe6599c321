/*
 * Turns the children of one parent transform into a list of camera positions and steps the main
 * camera through it. onCreated requests the configuration asset, and its completion finds the
 * camera, splits the children into waypoints and shake points and calls Init, which samples the
 * curve and appends the shake points. onFrame stays idle until Init has set isMove. The loaded
 * configuration is only stored in bezData; the previewed path comes from the transforms.
 */
#include "battle/CameraRoadBezierDrawLine.h"

#include <climits>

#include "battle/BattleCGameInterfaceManager.h"
#include "engine/Camera.h"
#include "engine/CloneMap.h"
#include "engine/Color.h"
#include "engine/ComponentTypes.h"
#include "engine/DebugLines.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"
#include "resources/AssetsManager.h"

namespace Saroq {

BezierDrawLine::BezierDrawLine() = default;
BezierDrawLine::~BezierDrawLine() = default;

std::unique_ptr<Component> BezierDrawLine::clone() const {
    // The default copy shares alive_. Left that way, the copy would keep the token alive after the
    // original is destroyed, and the original's load callback would then run on a dead object.
    std::unique_ptr<BezierDrawLine> c(new BezierDrawLine(*this));
    // A pending configuration load of the original must not reach the copy.
    c->alive_ = std::make_shared<int>(0);
    return c;
}

// Only references are remapped; linePointList holds plain positions and stays as copied until Init
// rebuilds it.
void BezierDrawLine::remapReferences(const CloneMap& map) {
    points = map.remap(points);
    targetTransform = map.remap(targetTransform);
    player = map.remap(player);
    map.remapAll(wayPoint);
    map.remapAll(shakePoint);
}

// t is not clamped: 0 gives p0, 1 gives p1, and values outside that range extrapolate.
Vector3 BezierDrawLine::Bezier(const Vector3& p0, const Vector3& p1, float t) {
    return p0 * (1 - t) + p1 * t;
}

// Interpolates between two interpolations: for x values 0, 10, 0 at t = 0.5 both halves give 5, so
// the result is 5.
Vector3 BezierDrawLine::Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, float t) {
    return Bezier(Bezier(p0, p1, t), Bezier(p1, p2, t), t);
}

Vector3 BezierDrawLine::Bezier(const Vector3& p0, const Vector3& p1, const Vector3& p2, const Vector3& p3,
                               float t) {
    return Bezier(Bezier(p0, p1, p2, t), Bezier(p1, p2, p3, t), t);
}

Vector3 BezierDrawLine::MyBezier(float t, const std::vector<Vector3>& points) {
    if (points.empty()) {
        EngineLog::error("Bezier curve without control points");
        return {};
    }
    std::vector<Vector3> level = points;
    // Each pass replaces the points by one fewer interpolations: 0, 4, 8 at t = 0.5 become 2, 6
    // and then 4. Overwriting in place works because level[i] is not read again in that pass.
    while (level.size() > 1) {
        for (size_t i = 0; i + 1 < level.size(); ++i) level[i] = Bezier(level[i], level[i + 1], t);
        level.pop_back();
    }
    return level[0];
}

Vector3 BezierDrawLine::Bezier(float t, const std::vector<WeakRef<Transform>>& p) {
    std::vector<Vector3> pos;
    pos.reserve(p.size());
    for (const WeakRef<Transform>& tr : p) pos.push_back(tr ? tr->position() : Vector3());
    return MyBezier(t, pos);
}

Vector3 BezierDrawLine::Bezier(float t, const std::vector<Vector3>& p) {
    // Handed on for its error log and zero result, as level[0] would not exist below.
    if (p.empty()) return MyBezier(t, p);
    std::vector<Vector3> level = p;
    while (level.size() > 1) {
        for (size_t i = 0; i + 1 < level.size(); ++i) {
            // Drawn before level[i] is overwritten, or the line would start at the interpolated
            // point.
            DebugLines::draw(level[i], level[i + 1], Color::yellow());
            level[i] = Bezier(level[i], level[i + 1], t);
        }
        level.pop_back();
    }
    return level[0];
}

void BezierDrawLine::Init() {
    linePointList.clear();
    if (!wayPoint.empty()) {
        // With pointCount 100, t runs from 0 to 0.99, so the samples start on the first waypoint
        // and end just short of the last.
        for (int32_t i = 0; i < pointCount; ++i)
            linePointList.push_back(Bezier(static_cast<float>(i) / static_cast<float>(pointCount), wayPoint));
    }
    for (const WeakRef<Transform>& s : shakePoint) linePointList.push_back(s ? s->position() : Vector3());
    // With 100 samples and 3 shake points the list has 103 entries and the preview runs; without
    // waypoints it has only 3 and stays off.
    isMove = static_cast<int64_t>(linePointList.size()) >= pointCount;
}

void BezierDrawLine::Register() {
    ComponentTypes::add(std::string(kTypeName),
                        [](const PropertyBag& bag, const TemplateContext& ctx) -> std::unique_ptr<Component> {
                            auto line = std::make_unique<BezierDrawLine>();
                            if (SceneObject* p = ctx.objectRef(bag, "points")) line->points = p->transform();
                            if (SceneObject* t = ctx.objectRef(bag, "targetTransform"))
                                line->targetTransform = t->transform();
                            // Each member's current value is passed as the fallback, so the
                            // defaults live in the class declaration alone.
                            line->shakePointNum = bag.getInt("shakePointNum", line->shakePointNum);
                            line->pointCount = bag.getInt("pointCount", line->pointCount);
                            line->_time = bag.getFloat("_time", line->_time);
                            line->timeRestart = bag.getFloat("timeRestart", line->timeRestart);
                            line->path = bag.getString("path", line->path);
                            return line;
                        });
}

void BezierDrawLine::onCreated() {
    // The load may finish after this component is gone, so the callback must test the token before
    // touching self.
    std::weak_ptr<int> alive = alive_;
    BezierDrawLine* self = this;
    AssetsManager::Instance()->LoadAssets(
        path,
        [alive, self](const std::string&, Object* asset) {
            if (!alive.expired()) self->OnConfigLoaded(asset);
        },
        false, 10);
}

void BezierDrawLine::OnConfigLoaded(Object* asset) {
    // No asset means no preview at all, whereas an asset that fails to parse still lets the path
    // be built from the transforms.
    if (asset == nullptr) return;
    BezierDataConfig cfg;
    if (BezierDataConfig::FromAsset(asset, cfg)) {
        bezData = std::move(cfg);
        hasBezData = true;
    }
    Camera* cam = Camera::main();
    if (cam == nullptr) return;
    player = cam->transform();
    // Children are gathered only while wayPoint is empty, so a repeated call does not add them
    // twice.
    if (Transform* parent = points.get(); parent && wayPoint.empty()) {
        const int64_t n = static_cast<int64_t>(parent->childCount());
        for (int64_t i = 0; i < n; ++i) {
            Transform* c = parent->child(static_cast<size_t>(i));
            // With 10 children and shakePointNum 3, children 0 to 6 become waypoints and 7 to 9
            // shake points.
            if (i < n - int64_t{shakePointNum})
                wayPoint.emplace_back(c);
            else
                shakePoint.emplace_back(c);
        }
    }
    Init();
    if (Transform* parent = points.get(); parent && player) {
        Vector3 e = player->localEulerAngles();
        // Only the y angle is replaced, chosen by the parent's name; x and z keep the camera's
        // values.
        e.y = parent->sceneObject()->name().starts_with("red") ? 0.0f : 180.0f;
        player->setLocalEulerAngles(e);
    }
}

void BezierDrawLine::onFrame() {
    if (!isMove) return;
    _curTimer += Time::deltaTime();
    if (_curTimer <= _time) return;
    // Reset to zero rather than reduced by _time, so a long frame still advances by one point and
    // no time carries over.
    _curTimer = 0;
    Transform* cam = player.get();
    const int64_t count = static_cast<int64_t>(linePointList.size());
    if (cam != nullptr) {
        // The camera is aimed only on curve samples; during the trailing shake points it keeps its
        // last rotation.
        if (Transform* target = targetTransform.get(); target && lineItem < count - int64_t{shakePointNum})
            cam->lookAt(target);
    }
    if (lineItem >= 0 && lineItem < count) {
        if (cam != nullptr) cam->setLocalPosition(linePointList[static_cast<size_t>(lineItem)]);
    } else {
        // Past the end the camera rests on the last point until the pause exceeds timeRestart.
        _revTime += Time::deltaTime();
        if (_revTime > timeRestart) {
            lineItem = 1;
            _revTime = 0;
        }
    }
    // The index keeps counting during the pause, so the cap prevents overflow when timeRestart is
    // very long.
    if (lineItem < INT32_MAX) lineItem += 1;
}

}  // namespace Saroq
