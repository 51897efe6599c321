// The grid layout with a choice of child order (by name, by x, by y, or a script's comparison)
// and an option to leave inactive children out of the sort. The grid places its children in the
// chosen order; the name order is also given to the hierarchy. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "engine/GridLayout.h"

class Transform;

class UIGridLayoutGroup : public GridLayout {
    ENGINE_COMPONENT(UIGridLayoutGroup)
    ENGINE_CLONEABLE(UIGridLayoutGroup)
public:
    enum class Sorting { None = 0, Alphabetic = 1, Horizontal = 2, Vertical = 3, Custom = 4 };

    // Negative when a comes first, as a comparison of two children.
    std::function<int(Transform* a, Transform* b)> onCustomSort;
    Sorting sorting = Sorting::None;
    bool hideInactive = false;

    UIGridLayoutGroup() = default;
    UIGridLayoutGroup(const UIGridLayoutGroup& o)
        : GridLayout(o), sorting(o.sorting), hideInactive(o.hideInactive) {}

    // Sorts the children by the chosen order (the name order also reorders the hierarchy) and
    // lays them out.
    virtual void Reposition();
    // For derived layouts: the order of Custom when no comparison is set. Does nothing here.
    virtual void Sort(std::vector<Transform*>& list) {}
    // The children in order; with hideInactive only those active in the hierarchy.
    std::vector<Transform*> GetChildList() const;

    static int SortByName(Transform* a, Transform* b);
    static int SortHorizontal(Transform* a, Transform* b);
    static int SortVertical(Transform* a, Transform* b);

    void onLateFrame() override;

protected:
    std::vector<RectTransform*> layoutChildren() const override;

private:
    std::vector<Transform*> sorted() const;
};
