// Places the active children of an interface object in a grid of equal cells: the cells fill
// rows (or columns) from a start corner, as many per row as fit the rect or as the constraint
// fixes, and the block of cells is aligned in the rect inside its padding. Each placed child is
// anchored at the top left and sized to the cell. The layout runs in the frame's late phase when
// something marked it (a setting, a child added or removed, a resize), or at once by layoutNow.
// Main thread only.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Vector2.h"

class RectTransform;

class GridLayout : public Behaviour {
    ENGINE_COMPONENT(GridLayout)
    ENGINE_CLONEABLE(GridLayout)
public:
    enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };
    // Where the block of cells sits when the rect is larger: 0 upper left ... 8 lower right.
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight
    };
    struct Padding {
        int left = 0, right = 0, top = 0, bottom = 0;
    };

    GridLayout() = default;
    GridLayout(const GridLayout& other) = default;

    const Vector2& cellSize() const { return cellSize_; }
    void setCellSize(const Vector2& s);
    const Vector2& spacing() const { return spacing_; }
    void setSpacing(const Vector2& s);
    const Padding& padding() const { return padding_; }
    void setPadding(const Padding& p);
    Corner startCorner() const { return corner_; }
    void setStartCorner(Corner c);
    Axis startAxis() const { return axis_; }
    void setStartAxis(Axis a);
    Alignment childAlignment() const { return alignment_; }
    void setChildAlignment(Alignment a);
    Constraint constraint() const { return constraint_; }
    void setConstraint(Constraint c);
    // At least 1.
    int constraintCount() const { return constraintCount_; }
    void setConstraintCount(int n);

    // Lays the children out now (and clears the mark).
    void layoutNow();
    void markDirty() { dirty_ = true; }
    bool isDirty() const { return dirty_; }

    void onEnabled() override { dirty_ = true; }
    void onLateFrame() override;
    void onRectSizeChanged() override { dirty_ = true; }

protected:
    // The children the grid places, in order: the active ones with rect transforms, by sibling
    // index. A derived layout may filter or sort them.
    virtual std::vector<RectTransform*> layoutChildren() const;

private:
    float startOffset(int axis, float requiredWithoutPadding) const;

    Vector2 cellSize_{100, 100};
    Vector2 spacing_;
    Padding padding_;
    Corner corner_ = Corner::UpperLeft;
    Axis axis_ = Axis::Horizontal;
    Alignment alignment_ = Alignment::UpperLeft;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 2;
    bool dirty_ = true;
    std::vector<const void*> lastChildren_;
};
