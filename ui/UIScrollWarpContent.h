// A recycled scroll list: dataCount rows of sizes the scripts give, of which at most createLength
// consecutive rows (the window) are bound to item objects at a time. An item leaving the window is
// freed (index -1, hidden) and reused for the next row entering it, so a list of thousands of rows
// keeps about createLength objects. The first item is the content's first child itself. Main
// thread only; the scripts set the callbacks and settings and call the operations.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/Routine.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"
#include "ui/ScrollListBinding.h"

class SceneObject;
class UIScrollWarpContentItem;

class UIScrollWarpContent : public Behaviour {
    ENGINE_COMPONENT(UIScrollWarpContent)
    ENGINE_CLONEABLE(UIScrollWarpContent)
public:
    enum class Arrangement { Horizontal = 0, Vertical = 1 };

    using OnItemValueChange = std::function<void(int realIndex, SceneObject* go)>;
    using OnGetItemBounds = std::function<Bounds(int realIndex)>;
    using OnCreateItem = std::function<UIScrollWarpContentItem*(int realIndex)>;
    using OnGetEmptyWarpItem = std::function<UIScrollWarpContentItem*(
        const std::vector<UIScrollWarpContentItem*>& items, int index)>;
    using OnGetContentLocation = std::function<void(int& num)>;

    OnItemValueChange onItemValueChange;
    OnGetItemBounds onGetItemBounds;
    OnCreateItem onCreateItem;
    OnGetEmptyWarpItem onGetEmptyWarpItem;
    OnGetContentLocation onGetContentLocation;

    Arrangement arrangement = Arrangement::Vertical;
    Vector2 interval;
    Vector2 excursion;
    int createLength = 0;
    bool isStopUpdateMove = false;
    bool updatePos = false;

    UIScrollWarpContent() = default;
    // A copy keeps the settings; callbacks, items and the scroll view are found or set again.
    UIScrollWarpContent(const UIScrollWarpContent& o)
        : Behaviour(o),
          interval(o.interval),
          excursion(o.excursion),
          createLength(o.createLength),
          isStopUpdateMove(o.isStopUpdateMove) {}
    ~UIScrollWarpContent() override;

    int dataCount() const { return dataCount_; }
    int startDataIndex() const { return startDataIndex_; }
    SceneObject* itemTemplate() const { return itemTemplate_.get(); }
    ScrollView* mScroll() const { return bind_.scroll.get(); }
    RectTransform* content() const { return bind_.content.get(); }
    RectTransform* viewport() const { return bind_.viewport.get(); }
    // Every item made, in creation order (destroyed ones read null).
    std::vector<UIScrollWarpContentItem*> itemObjs() const;
    size_t itemCount() const { return itemObjs_.size(); }

    void OnInit();
    void SetDataCount(int dataCount, bool updateItem);
    void RefreshDragSize();
    void UpdateRectItem();
    UIScrollWarpContentItem* FindItem(int index) const;
    UIScrollWarpContentItem* GetEmptyWarpItem(int index) const;
    void AddItem();
    void AddItem(int index);
    void RemoveItem(int index);
    void RefreshAllItem(int dataCount);
    Vector3 GetLocalPositionByIndex(int index);
    void SelectItem(int index);
    void Reposition();
    void Reposition(float startPos);
    // The scroll view's position changed.
    void OnMove(const Vector2& position);

    void onCreated() override { OnInit(); }
    void onFrame() override;
    void onDestroyed() override;

private:
    friend class UIScrollWarpContentItem;
    Bounds boundsOf(int row);
    float sizeAlong(const Bounds& b) const;
    float axisOf(const Vector2& v) const { return arrangement == Arrangement::Horizontal ? v.x : v.y; }
    UIScrollWarpContentItem* createItem(int index);
    void placeContentAfterRemoval(float lost, bool removedBelowWindow);

    std::vector<WeakRef<UIScrollWarpContentItem>> itemObjs_;
    WeakRef<SceneObject> itemTemplate_;
    ScrollListBinding bind_;
    int dataCount_ = 0;
    int startDataIndex_ = 0;
    bool warnedNoBounds_ = false;
};

// The row object of a UIScrollWarpContent: knows the row it shows and measures its laid-out size at
// the end of the frame it was filled in.
class UIScrollWarpContentItem : public Behaviour {
    ENGINE_COMPONENT(UIScrollWarpContentItem)
    ENGINE_CLONEABLE(UIScrollWarpContentItem)
public:
    UIScrollWarpContentItem() = default;
    UIScrollWarpContentItem(const UIScrollWarpContentItem& o)
        : Behaviour(o), canUseBound(o.canUseBound), _bounds(o._bounds) {}

    UIScrollWarpContent* itemContent() const { return warpContent_.get(); }
    void setItemContent(UIScrollWarpContent* list) { warpContent_ = WeakRef<UIScrollWarpContent>(list); }
    int index() const { return index_; }
    // Binds the item to a row (-1 frees it): renames, places and tells the scripts, then measures.
    void setIndex(int value);
    const Bounds& bound() const { return _bounds; }

    bool canUseBound = false;
    Bounds _bounds;

    // Measures at the end of this frame when the object is active.
    void RefreshBounds();
    // The measuring routine, not started.
    Routine RefreshBounds1();

    void onEnabled() override;
    void onDestroyed() override { warpContent_ = nullptr; }

private:
    WeakRef<UIScrollWarpContent> warpContent_;
    int index_ = -1;
};

// The row name a list gives an item: at least two digits, "-01" for -1.
std::string UIScrollWarpRowName(int index);
