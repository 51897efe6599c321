/*
 * Orders a grid's children before the base GridLayout places them. The built-in orders sort
 * stably, so children that compare equal keep their hierarchy order, and layoutChildren hands the
 * result to the base class. For the name order, Reposition also writes the order into the sibling
 * indices, and onLateFrame checks those indices against a fresh sort to notice renamed or added
 * children.
 */
#include "ui/UIGridLayoutGroup.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "ui/LocalPlacement.h"

namespace {

int compareText(const std::string& a, const std::string& b) {
    // Letters compare without case first, as a reader sorts names; the exact text breaks ties.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The cast is needed because std::tolower is undefined for negative values other than EOF,
        // which a plain char can hold for bytes above 127.
        const int ca = std::tolower(static_cast<unsigned char>(a[i]));
        const int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // A name that is the start of the other comes first: "Item1" before "Item10". Digits have no
    // numeric order, so "Item10" still comes before "Item2".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

}  // namespace

int UIGridLayoutGroup::SortByName(Transform* a, Transform* b) {
    return compareText(a->sceneObject()->name(), b->sceneObject()->name());
}

int UIGridLayoutGroup::SortHorizontal(Transform* a, Transform* b) {
    const float ax = LocalPlacement::GetLocalPosition(a).x;
    const float bx = LocalPlacement::GetLocalPosition(b).x;
    return ax < bx ? -1 : (ax > bx ? 1 : 0);
}

int UIGridLayoutGroup::SortVertical(Transform* a, Transform* b) {
    const float ay = LocalPlacement::GetLocalPosition(a).y;
    const float by = LocalPlacement::GetLocalPosition(b).y;
    // The larger y comes first, so with y pointing up the list runs from top to bottom.
    return ay > by ? -1 : (ay < by ? 1 : 0);
}

std::vector<Transform*> UIGridLayoutGroup::GetChildList() const {
    std::vector<Transform*> out;
    for (Transform* t : transform()->children())
        if (!hideInactive || t->sceneObject()->activeInHierarchy()) out.push_back(t);
    return out;
}

std::vector<Transform*> UIGridLayoutGroup::sorted() const {
    std::vector<Transform*> list = GetChildList();
    // A stable merge sort: a script comparison that is not a consistent order still ends in some
    // order, never outside the list.
    auto by = [&list](int (*cmp)(Transform*, Transform*)) {
        std::stable_sort(list.begin(), list.end(),
                         [cmp](Transform* a, Transform* b) { return cmp(a, b) < 0; });
    };
    switch (sorting) {
        case Sorting::None:
            break;
        case Sorting::Alphabetic:
            by(&SortByName);
            break;
        case Sorting::Horizontal:
            by(&SortHorizontal);
            break;
        case Sorting::Vertical:
            by(&SortVertical);
            break;
        default:
            // A clone starts without onCustomSort, since the copy constructor leaves it out, and
            // uses Sort until one is set.
            if (onCustomSort) {
                const auto& cmp = onCustomSort;
                std::stable_sort(list.begin(), list.end(),
                                 [&cmp](Transform* a, Transform* b) { return cmp(a, b) < 0; });
            } else {
                // An override works on the list itself, so entries it removes also drop out of the
                // layout.
                const_cast<UIGridLayoutGroup*>(this)->Sort(list);
            }
    }
    return list;
}

void UIGridLayoutGroup::Reposition() {
    if (sorting == Sorting::Alphabetic) {
        // Indices are assigned in ascending order, so moving a child to index i does not disturb
        // those already placed before it.
        const std::vector<Transform*> list = sorted();
        // The children not in the list (inactive ones left out) keep their places after them.
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->siblingIndex() != static_cast<int>(i)) list[i]->setSiblingIndex(static_cast<int>(i));
    }
    layoutNow();
}

void UIGridLayoutGroup::onLateFrame() {
    if (sorting == Sorting::Alphabetic) {
        const std::vector<Transform*> list = sorted();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->siblingIndex() != static_cast<int>(i)) {
                // Reposition lays the grid out itself, so the base step is skipped for this frame.
                Reposition();
                return;
            }
    }
    GridLayout::onLateFrame();
}

std::vector<RectTransform*> UIGridLayoutGroup::layoutChildren() const {
    if (sorting == Sorting::None) return GridLayout::layoutChildren();
    std::vector<RectTransform*> out;
    // Inactive children get no cell even when hideInactive is false.
    for (Transform* t : sorted())
        if (auto* rt = dynamic_cast<RectTransform*>(t); rt && rt->sceneObject()->activeSelf())
            out.push_back(rt);
    return out;
}
