// The second family of recycled scroll lists: a base that finds the scroll view, hides the
// template, makes, binds and frees items and follows row-count changes, and two layouts
// (UIScrollWarpContent_Custom: script-given sizes, rowCount per line; UIScrollWarpContent_FixedSize:
// equal cells, as many per line as fit). Items (UIScrollWarpItem) reach their list only through
// IUIScrollWarpContent. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Bounds.h"
#include "engine/Component.h"
#include "engine/Graphic.h"
#include "engine/Object.h"
#include "engine/RectTransform.h"
#include "engine/ScrollView.h"
#include "engine/Slider.h"
#include "engine/Vector2.h"
#include "ui/ScrollListBinding.h"

class SceneObject;
class UIScrollWarpItem;

class IUIScrollWarpContent {
public:
    virtual ~IUIScrollWarpContent() = default;
    virtual void SetItemIndex(int realIndex, SceneObject* go) = 0;
    virtual Vector2 GetLocalPositionByIndex(int index) = 0;
};

class UIScrollWarpContentBase : public Behaviour, public IUIScrollWarpContent {
    ENGINE_COMPONENT(UIScrollWarpContentBase)
public:
    enum class Arrangement { Horizontal = 0, Vertical = 1 };

    using OnItemValueChange = std::function<void(int realIndex, SceneObject* go)>;
    using OnCreateItem = std::function<UIScrollWarpItem*(int realIndex)>;
    using OnGetEmptyWarpItem =
        std::function<UIScrollWarpItem*(const std::vector<UIScrollWarpItem*>& items, int index)>;

    OnItemValueChange onItemValueChange;
    OnCreateItem onCreateItem;
    OnGetEmptyWarpItem onGetEmptyWarpItem;

    Arrangement arrangement = Arrangement::Vertical;
    Vector2 interval;
    Vector2 excursion;
    int createLength = 0;
    bool isStopUpdateMove = false;
    bool updatePos = false;

    UIScrollWarpContentBase() = default;
    UIScrollWarpContentBase(const UIScrollWarpContentBase& o);
    ~UIScrollWarpContentBase() override;

    int dataCount() const { return dataCount_; }
    int startDataIndex() const { return startDataIndex_; }
    SceneObject* itemTemplate() const { return itemTemplate_.get(); }
    ScrollView* mScroll() const { return bind_.scroll.get(); }
    void setMScroll(ScrollView* s);
    RectTransform* content() const { return bind_.content.get(); }
    RectTransform* viewport() const { return bind_.viewport.get(); }
    std::vector<UIScrollWarpItem*> itemObjs() const;
    size_t itemCount() const { return itemObjs_.size(); }
    bool firstTime() const { return mFirstTime_; }

    // IUIScrollWarpContent
    void SetItemIndex(int realIndex, SceneObject* go) override;
    Vector2 GetLocalPositionByIndex(int index) override { return {}; }

    virtual void OnInit();
    virtual void RefreshDragSize() {}
    virtual void UpdateRectItem();
    virtual void OnMove(const Vector2& position);
    virtual void Reposition(float startPos) {}

    void SetDataCount(int dataCount, bool updateItem);
    UIScrollWarpItem* FindItem(int index) const;
    UIScrollWarpItem* GetEmptyWarpItem(int index) const;
    void RefreshItem(int startDataIndex);
    void AddItem();
    void AddItem(int index);
    void RemoveItem(int index);
    void RefreshAllItem(int dataCount);
    void SelectItem(int index) {}
    // Puts every item, free ones too, on the position of its row.
    void aa();

    void onCreated() override { OnInit(); }
    void onFrame() override;
    void onDestroyed() override;

protected:
    float axisOf(const Vector2& v) const { return arrangement == Arrangement::Horizontal ? v.x : v.y; }
    UIScrollWarpItem* createItem(int index);
    // Takes a free item for the row or makes one; null when none can be made.
    UIScrollWarpItem* takeItemFor(int row);
    // Binds to -1 and hides every item outside [start, end).
    void freeOutside(int start, int end);
    void unbindAll();
    void changedRows();
    void refill();

    std::vector<WeakRef<UIScrollWarpItem>> itemObjs_;
    WeakRef<SceneObject> itemTemplate_;
    ScrollListBinding bind_;
    int dataCount_ = 0;
    int startDataIndex_ = -1;
    bool mFirstTime_ = true;

private:
};

// Rows whose sizes the scripts give, rowCount per line.
class UIScrollWarpContent_Custom : public UIScrollWarpContentBase {
    ENGINE_COMPONENT(UIScrollWarpContent_Custom)
    ENGINE_CLONEABLE(UIScrollWarpContent_Custom)
public:
    using OnGetItemBounds = std::function<Bounds(int realIndex)>;
    OnGetItemBounds onGetItemBounds;
    int rowCount = 1;

    UIScrollWarpContent_Custom() = default;
    UIScrollWarpContent_Custom(const UIScrollWarpContent_Custom& o)
        : UIScrollWarpContentBase(o), rowCount(o.rowCount) {}

    Vector2 GetLocalPositionByIndex(int index) override;
    void RefreshDragSize() override;
    void Reposition(float startPos) override;

private:
    Bounds boundsOf(int row);
    int perLine() const { return rowCount > 0 ? rowCount : 1; }
    bool warnedNoBounds_ = false;
};

// Equal cells of one size, as many per line as fit across the content, aligned in the line.
class UIScrollWarpContent_FixedSize : public UIScrollWarpContentBase {
    ENGINE_COMPONENT(UIScrollWarpContent_FixedSize)
    ENGINE_CLONEABLE(UIScrollWarpContent_FixedSize)
public:
    enum class Alightment { Left = 0, Center = 1, Right = 2 };
    Alightment alightment = Alightment::Center;
    Bounds fixedBound;

    UIScrollWarpContent_FixedSize() = default;
    UIScrollWarpContent_FixedSize(const UIScrollWarpContent_FixedSize& o)
        : UIScrollWarpContentBase(o), alightment(o.alightment), fixedBound(o.fixedBound) {}

    int rowCount() const { return rowCount_; }
    void RefreshRowCount();
    Bounds GetElementSize(int realIndex) const { return fixedBound; }

    Vector2 GetLocalPositionByIndex(int index) override;
    void RefreshDragSize() override;
    void Reposition(float startPos) override;

    void onCreated() override;
    void onRectSizeChanged() override;

private:
    int rowCount_ = 1;
};

// The row object of a UIScrollWarpContentBase list.
class UIScrollWarpItem : public Behaviour {
    ENGINE_COMPONENT(UIScrollWarpItem)
    ENGINE_CLONEABLE(UIScrollWarpItem)
public:
    UIScrollWarpItem() = default;
    UIScrollWarpItem(const UIScrollWarpItem& o) : Behaviour(o) {}

    RectTransform* rectTrans() const;
    IUIScrollWarpContent* itemContent() const { return list_.get(); }
    void setItemContent(UIScrollWarpContentBase* list) { list_ = WeakRef<UIScrollWarpContentBase>(list); }
    int index() const { return index_; }
    // Binds the item to a row (-1 frees it): renames, places through the list, tells the list.
    void setIndex(int value);

    void onDestroyed() override { list_ = nullptr; }

private:
    WeakRef<UIScrollWarpContentBase> list_;
    int index_ = -1;
};
