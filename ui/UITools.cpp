/*
 * Tidies and copies scene hierarchies, sizes and positions interface layouts, and tests bits in
 * masks. Instance() makes the shared object on first use, and its constructor records the screen
 * size that the boundary checks compare against by default. Those two checks also share the pivot
 * and bounds members as working storage, so a call overwrites what an earlier one left there.
 * Emptying a grid goes through UIDestroy, which detaches a child at once and so moves the next one
 * into its place. Most operations return quietly, with an empty or false result, when given null.
 */
#include "ui/UITools.h"

#include <algorithm>
#include <cmath>

#include "core/Logger.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Graphic.h"
#include "engine/GridLayout.h"
#include "engine/Image.h"
#include "engine/RectBounds.h"
#include "engine/RectTransform.h"
#include "engine/Screen.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"
#include "ui/LocalPlacement.h"

const char* const UITools::kAllowWords =
    "＄￠￡￥¤←↑→↓↖↗↘↙。，、；：？！…—ˉˇ¨‘’“”々～‖∶＂＇｀｜〔〕〈〉《》「」『』〖〗【】（）［］｛｝№°‰♂♀§℃☆★○"
    "●◎◇◆□■△▲※〓＃＆＠＼＾＿￣＋－＜＝＞±×÷∈∏∑∕√∝∞∟∠∣∥∧∨∩∪∫∮∴∵∶∷∽≈≌≒≠≡≤≥≦≧≮≯⊕⊙⊥⊿ⅠⅡⅢⅣⅤⅥⅦⅧⅨⅩⅪⅫⅰⅱⅲⅳⅴⅵⅶⅷⅸⅹΑΒΓΔΕΖΗ"
    "ΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψωАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЁабвгдежзийклмнопрстуфхцчшщъыьэ"
    "юяёю";

std::unique_ptr<UITools> UITools::s_instance;

UITools* UITools::Instance() {
    // Made on first use. The pointer stays owned by s_instance, so callers must not delete it.
    if (!s_instance) s_instance = std::make_unique<UITools>();
    return s_instance.get();
}

// Destroys the previous instance, which leaves pointers obtained earlier from Instance() dangling.
// Passing null makes the next Instance() build a new one that reads the screen size again.
void UITools::SetInstance(std::unique_ptr<UITools> value) {
    s_instance = std::move(value);
}

UITools::UITools() {
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // The origin is the screen's centre: 1920 by 1080 gives (-960, -540, 1920, 1080). The right
    // edge is therefore half the width, which the boundary checks rely on.
    ScreenRect = Rect{-w * 0.5f, -h * 0.5f, w, h};
}

// --- objects and hierarchy

SceneObject* UITools::AddChild(SceneObject* parent, SceneObject* prefab) {
    if (!prefab) return nullptr;
    // With no parent the copy is made without one, and InitGameObject still resets its name and
    // local placement.
    SceneObject* go = SceneObject::copy(prefab, parent ? parent->transform() : nullptr);
    InitGameObject(parent, go);
    return go;
}

void UITools::InitGameObject(SceneObject* parent, SceneObject* go) {
    if (!go) return;
    std::string name = go->name();
    // Seven is the length of the suffix. The search repeats until none is left, so
    // "Item(Clone)(Clone)" becomes "Item".
    for (size_t at; (at = name.find("(Clone)")) != std::string::npos;) name.erase(at, 7);
    go->setName(name);
    Transform* t = go->transform();
    // Parenting comes before the resets below, because local values only have meaning relative to
    // the final parent. Without a parent the object keeps the parent and layer it has.
    if (parent) {
        t->setParent(parent->transform(), false);
        go->setLayer(parent->layer());
    }
    LocalPlacement::SetLocalPosition(t, Vector3{});
    t->setLocalRotation(Quaternion::identity());
    t->setLocalScale(Vector3{1, 1, 1});
}

std::vector<Transform*> UITools::GetChildList(Transform* transform, bool getDeactiveObject) {
    std::vector<Transform*> out;
    if (!transform) return out;
    // Direct children only. The test is activeInHierarchy, so under an inactive parent the
    // filtered list is empty even if the children themselves are switched on.
    for (Transform* c : transform->children())
        if (getDeactiveObject || c->sceneObject()->activeInHierarchy()) out.push_back(c);
    return out;
}

std::vector<RectTransform*> UITools::GetChildList(RectTransform* rectTransform, bool getDeactiveObject) {
    std::vector<RectTransform*> out;
    if (!rectTransform) return out;
    for (Transform* c : rectTransform->children()) {
        auto* r = dynamic_cast<RectTransform*>(c);
        // With getDeactiveObject set, a child that is not a RectTransform is listed as null, so
        // the result then has one entry for each child and callers must check the entries.
        if (getDeactiveObject || (r && c->sceneObject()->activeInHierarchy())) out.push_back(r);
    }
    return out;
}

bool UITools::GetActive(SceneObject* go) {
    return go && go->activeInHierarchy();
}

bool UITools::GetActive(Behaviour* mb) {
    // A behaviour counts as active only if it is enabled itself and its object is active along
    // with its ancestors.
    return mb && mb->enabled() && mb->sceneObject()->activeInHierarchy();
}

void UITools::DestroyImmediate(Object* obj) {
    if (obj) Object::destroy(obj);
}

void UITools::UIDestroy(Object* obj) {
    if (!obj) return;
    SceneObject* go = dynamic_cast<SceneObject*>(obj);
    // A transform stands for its whole object, so that object is destroyed. Other things that are
    // not scene objects, such as a single component, are destroyed on their own.
    if (auto* t = dynamic_cast<Transform*>(obj)) go = t->sceneObject();
    if (!go) {
        Object::destroy(obj);
        return;
    }
    // Detached at once, so the parent's child list shrinks now (CleanUIGrid relies on it).
    go->transform()->setParent(nullptr, true);
    Object::destroy(go);
}

Transform* UITools::GetTransformRecursively(Transform* root, std::string_view name) {
    // An empty name is refused because it would be found in any string and match the root.
    if (!root || name.empty()) return nullptr;
    // Matches part of a name, and the root counts too. The search goes depth first, so looking for
    // "Item" returns an "ItemList" if that comes earlier in the tree.
    if (root->sceneObject()->name().find(name) != std::string::npos) return root;
    for (Transform* c : root->children())
        if (Transform* hit = GetTransformRecursively(c, name)) return hit;
    return nullptr;
}

void UITools::CleanUIGrid(GridLayout* grid) {
    if (grid) CleanUIGrid(grid->transform());
}

void UITools::CleanUIGrid(Transform* myTrans) {
    if (!myTrans) return;
    // The count is taken once, which bounds the loop even if children are added while it runs.
    const size_t count = myTrans->childCount();
    for (size_t i = 0; i < count; ++i) {
        if (myTrans->childCount() == 0) break;
        // Position 0 each time, because UIDestroy has detached the previous child. Counting
        // upwards would skip every second one.
        Transform* c = myTrans->child(0);
        // Hidden right away, since the destruction itself only happens at the end of the frame.
        c->sceneObject()->setActive(false);
        UIDestroy(c);
    }
}

void UITools::CleanUIGrid(Transform* myTrans, int head, int last) {
    if (!myTrans || head < 0) return;
    // The range runs from head up to but not including last, cut to the number of children. With
    // five active children, head 1 and last 3 remove the second and third.
    const int n = std::min(last, static_cast<int>(myTrans->childCount()));
    for (int i = head; i < n; ++i) {
        if (static_cast<size_t>(head) >= myTrans->childCount()) break;
        Transform* c = myTrans->child(static_cast<size_t>(head));
        if (!c->sceneObject()->activeInHierarchy()) continue;
        c->sceneObject()->setActive(false);
        UIDestroy(c);
    }
}

void UITools::UpdateChildrenAlpha(SceneObject* target, float value) {
    if (!target) return;
    for (Graphic* g : target->getAllInChildren<Graphic>(true)) {
        Color c = g->color();
        // Graphics that already have this alpha are left alone. The other colour channels are
        // kept.
        if (c.a == value) continue;
        c.a = value;
        g->setColor(c);
    }
}

void UITools::SetEnable(SceneObject* target) {
    if (!target) return;
    // Paints the images plain white and does not restore earlier tints. The toggle is made usable
    // but not switched on.
    for (Image* i : target->getAllInChildren<Image>(true)) i->setColor(Color{1, 1, 1, 1});
    if (Toggle* t = target->get<Toggle>()) t->setEnabled(true);
}

void UITools::SetDisable(SceneObject* target) {
    if (!target) return;
    for (Image* i : target->getAllInChildren<Image>(true)) i->setColor(Color{0.5f, 0.5f, 0.5f, 1});
    if (Toggle* t = target->get<Toggle>()) {
        // Goes through the toggle's normal state change, so its decorations can follow it to off
        // before it is disabled.
        t->setIsOn(false);
        t->setEnabled(false);
    }
}

void UITools::SetAllDisable(SceneObject* target) {
    if (!target) return;
    // Greys all graphics found, a wider set than the images that SetDisable greys.
    for (Graphic* g : target->getAllInChildren<Graphic>(true)) g->setColor(Color{0.5f, 0.5f, 0.5f, 1});
    if (Toggle* t = target->get<Toggle>()) {
        t->setIsOn(false);
        t->setEnabled(false);
    }
}

void UITools::SetCursor(Component* mb, bool value) {
    if (!mb) return;
    auto it = std::find_if(m_listCursorReference.begin(), m_listCursorReference.end(),
                           [mb](const WeakRef<Component>& r) { return r.get() == mb; });
    // Adding a component twice keeps one entry, and removing one that is not listed changes
    // nothing.
    if (value && it == m_listCursorReference.end()) m_listCursorReference.emplace_back(mb);
    if (!value && it != m_listCursorReference.end()) m_listCursorReference.erase(it);
}

// --- layout

Vector2 UITools::ScreenToParentPixels(const Vector2& pos, Transform* relativeTo) {
    if (!relativeTo) return pos;
    const int layer = relativeTo->sceneObject()->layer();
    // The result is in the parent's space, the one in which relativeTo's local position is
    // expressed. An object without a parent serves as its own frame.
    Transform* frame = relativeTo->parent() ? relativeTo->parent() : relativeTo;
    Canvas* canvas = FindInParents<Canvas>(frame);
    // Without a canvas, or below without a camera, the screen position is returned unconverted.
    if (!canvas) return pos;
    Camera* cam = canvas->camera();
    if (!cam) {
        Logger::LogError("No camera found for layer " + std::to_string(layer));
        return pos;
    }
    const Vector3 world = cam->screenToWorldPoint(Vector3{pos.x, pos.y, 0.0f});
    const Vector3 local = frame->inverseTransformPoint(world);
    return Vector2{local.x, local.y};
}

void UITools::CaculateGridSizeDelta(GridLayout* grid, ScrollView* scrollRect, bool getDeactiveObject) {
    if (!grid) return;
    if (!scrollRect) scrollRect = FindInParents<ScrollView>(grid->sceneObject());
    if (!scrollRect) return;
    // The scrolling style is set even when the steps below return without computing a size.
    scrollRect->setMovementType(ScrollView::MovementType::Clamped);
    scrollRect->setElasticity(0.0f);
    // A view that scrolls both ways has no single direction to grow in, so its size is left alone.
    if (scrollRect->horizontal() && scrollRect->vertical()) return;
    auto* rt = dynamic_cast<RectTransform*>(grid->transform());
    if (!rt) return;
    const int n = static_cast<int>(GetChildList(grid->transform(), getDeactiveObject).size());
    const int cc = grid->constraintCount();
    // Rounds up: 7 children with 3 to a line give 2 full lines plus 1, so 3.
    const int lines = n / cc + (n % cc > 0 ? 1 : 0);
    const Vector2 cell = grid->cellSize();
    const Vector2 sp = grid->spacing();
    const GridLayout::Constraint k = grid->constraint();
    if (scrollRect->vertical()) {
        // With cells of 100, spacing 10, 3 columns and 3 lines, the width is 110 * 3 - 10 = 320,
        // while the height is 110 * 3 = 330 and keeps the trailing gap. A spacing of -10 gives a
        // height of 90 * 3 + 10 = 280, so the last line is not cut short by the overlap. Other
        // constraints leave the size as it was.
        if (k == GridLayout::Constraint::Flexible || k == GridLayout::Constraint::FixedColumnCount)
            rt->setSizeDelta(Vector2{(cell.x + sp.x) * static_cast<float>(cc) - sp.x,
                                     (cell.y + sp.y) * static_cast<float>(lines) - std::min(sp.y, 0.0f)});
    } else if (scrollRect->horizontal()) {
        // Lines run sideways here, so they set the width and constraintCount sets the height. The
        // trailing gap stays in both directions.
        if (k == GridLayout::Constraint::Flexible || k == GridLayout::Constraint::FixedRowCount)
            rt->setSizeDelta(Vector2{(cell.x + sp.x) * static_cast<float>(lines),
                                     (cell.y + sp.y) * static_cast<float>(cc)});
    }
}

void UITools::GridReposition(GridLayout* grid, ScrollView* scrollRect, bool getDeactiveObject) {
    if (!grid) return;
    CaculateGridSizeDelta(grid, scrollRect, getDeactiveObject);
    const Vector3 p = LocalPlacement::GetLocalPosition(grid->transform());
    // Only the local y returns to 0; x and z are kept. This happens even if no new size was
    // computed.
    LocalPlacement::SetLocalPosition(grid->transform(), Vector3{p.x, 0.0f, p.z});
}

void UITools::GridReposition(Transform* grid, ScrollView* scrollRect, bool getDeactiveObject) {
    if (!grid) return;
    GridReposition(grid->sceneObject()->get<GridLayout>(), scrollRect, getDeactiveObject);
}

// Tests the target's real bounds in canvas space and moves its pivot to the side that sticks out.
// Each axis of the result is -1 for left or bottom, 1 for right or top, and 0 when it fits.
Vector2 UITools::SetUIArea(RectTransform* target, const Rect& area, Canvas* canvas) {
    if (!target || !canvas) return {};
    pivot = target->pivot();
    bounds = RectBounds::relativeTo(*canvas->transform(), *target);
    Vector2 result;
    const Vector3 lo = bounds.center - bounds.extents;
    const Vector3 hi = bounds.center + bounds.extents;
    // With the 1920 wide screen a left edge at -1000 lies beyond -960 and gives -1, and a right
    // edge at 1000 exceeds 960 and gives 1. The left side is tested first, so a target too wide on
    // both sides reports left.
    if (area.x > lo.x) {
        pivot.x = 0;
        result.x = -1;
    } else if (hi.x > area.width * 0.5f) {
        pivot.x = 1;
        result.x = 1;
    }
    if (area.y > lo.y) {
        pivot.y = 0;
        result.y = -1;
    } else if (hi.y > area.height * 0.5f) {
        pivot.y = 1;
        result.y = 1;
    }
    target->setPivot(pivot);
    return result;
}

// Answers like SetUIArea but works from the target's position and sizeDelta instead of its bounds.
Vector2 UITools::CheckIfUIAreaOutOfBoundary(RectTransform* target, const Rect& area, Canvas* canvas) {
    if (!target || !canvas) return {};
    pivot = target->pivot();
    auto* canvasRect = dynamic_cast<RectTransform*>(canvas->transform());
    if (!canvasRect) return {};
    const Vector3 wp = target->position();
    Vector2 p;
    if (!canvasRect->screenPointToLocalPoint(Vector2{wp.x, wp.y}, canvas->camera(), p)) return {};
    const Vector2 s = target->sizeDelta();
    Vector2 result;
    // The full size is counted on both sides of the position, wherever the pivot is. At x 800 with
    // a width of 200, 1000 exceeds 960 and the right side is reported.
    if (area.x > p.x - s.x) {
        pivot.x = 0;
        result.x = -1;
    } else if (s.x + p.x > area.width * 0.5f) {
        pivot.x = 1;
        result.x = 1;
    }
    if (area.y > p.y - s.y) {
        pivot.y = 0;
        result.y = -1;
    } else if (s.y + p.y > area.height * 0.5f) {
        pivot.y = 1;
        result.y = 1;
    }
    target->setPivot(pivot);
    return result;
}

void UITools::LayoutItemList(const std::vector<Transform*>& mItemList, const Vector3& centerPos,
                             int rewardCnt, float itemSize) {
    if (rewardCnt < 0) rewardCnt = 0;
    if (static_cast<size_t>(rewardCnt) > mItemList.size()) {
        Logger::LogError("UITools.LayoutItemList: " + std::to_string(rewardCnt) +
                         " items asked for, the list holds " + std::to_string(mItemList.size()) +
                         "; those are laid out");
        rewardCnt = static_cast<int>(mItemList.size());
    }
    // Five items of size 100 start at -200 from the centre, so the third sits on it. Four items
    // also get -200 here, and the half step below moves them to -150, -50, 50 and 150.
    Vector3 start = centerPos - Vector3{std::floor(static_cast<float>(rewardCnt) * 0.5f) * itemSize, 0, 0};
    if (rewardCnt % 2 == 0) start.x += itemSize * 0.5f;
    for (int i = 0; i < rewardCnt; ++i)
        LocalPlacement::SetLocalPosition(mItemList[static_cast<size_t>(i)],
                                         start + Vector3{static_cast<float>(i) * itemSize, 0, 0});
}

bool UITools::ScrollViewReachBottom(ScrollView* sv) {
    if (!sv) return false;
    // A view that scrolls both ways is judged by its horizontal position alone. The margin of 0.05
    // spares callers an exact comparison with 0.
    if (sv->horizontal()) return sv->horizontalNormalizedPosition() <= 0.05f;
    if (sv->vertical()) return sv->verticalNormalizedPosition() <= 0.05f;
    return false;
}

bool UITools::ScreenPointToLocalPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* cam,
                                                 Vector2& localPoint) {
    // Cleared first, so a null rect leaves a zero point and not the caller's old value.
    localPoint = {};
    return rect && rect->screenPointToLocalPoint(screenPoint, cam, localPoint);
}

bool UITools::ScreenPointToWorldPointInRectangle(RectTransform* rect, const Vector2& screenPoint, Camera* cam,
                                                 Vector3& worldPoint) {
    worldPoint = {};
    Vector2 local;
    if (!rect || !rect->screenPointToLocalPoint(screenPoint, cam, local)) return false;
    // Goes through the rect's local space with z 0, so the world point lies in the rect's own
    // plane.
    worldPoint = rect->transformPoint(Vector3{local.x, local.y, 0.0f});
    return true;
}

// --- bits

std::vector<bool> UITools::GetMask(uint64_t id, int bits) {
    // Shifting a 64-bit value by 64 or more is undefined, and a negative size can't be used for
    // the vector.
    bits = std::clamp(bits, 0, 64);
    std::vector<bool> out(static_cast<size_t>(bits));
    // Lowest bit first: id 5 with 4 bits gives true, false, true, false.
    for (int k = 0; k < bits; ++k) out[static_cast<size_t>(k)] = ((id >> k) & 1u) != 0;
    return out;
}

bool UITools::CanReceiveRewardRank(int Id, int32_t rank) {
    // Ids count from 1, so Id 1 tests the lowest bit. A rank of 5 is true for Ids 1 and 3.
    if (Id < 1 || Id > 32) return false;
    return ((static_cast<uint32_t>(rank) >> (Id - 1)) & 1u) != 0;
}

bool UITools::CanReceiveRewardRank(int Id, int64_t rank) {
    if (Id < 1 || Id > 64) return false;
    // Shifted as unsigned, so a negative rank is read as a plain bit pattern and Id 64 tests the
    // sign bit.
    return ((static_cast<uint64_t>(rank) >> (Id - 1)) & 1u) != 0;
}
