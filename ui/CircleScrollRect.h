// A ring of item objects on fixed slots: dragging moves every item toward its neighbour slot, one
// full slot step at a time; the item falling off one end wraps to the other and shows the next
// content; releasing completes the started step. Main thread only; configured by the template.
#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/EventHandlers.h"
#include "engine/Object.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class CircleScrollRect;

// One item of the ring: its neighbours, slot and the content it shows.
class CircleScrollRectItemBase : public Behaviour {
public:
    WeakRef<CircleScrollRectItemBase> prevItem;
    WeakRef<CircleScrollRectItemBase> nextItem;
    int currPosIndex = 0;
    int contentListIndex = 0;
    int itemListIndex = 0;
    int contentListLength = 0;

    void RefreshContentListLength(int itemListLen);
    // Shows the content after the previous item's (0 after the last).
    void UpdateToNextContent();
    // Shows the content before the next item's (the last below 0).
    void UpdateToPrevContent();

    std::string_view typeName() const override { return "CircleScrollRectItemBase"; }
    void remapReferences(const CloneMap& map) override;

protected:
    CircleScrollRectItemBase() = default;
    CircleScrollRectItemBase(const CircleScrollRectItemBase& o);
    // What an item shows for its content is the kind's business.
    virtual void OnContentChanged() {}
};

// The ring's one item kind: shows nothing of its own and relays drags on it to its ring.
class FormationLeftItem : public CircleScrollRectItemBase,
                          public BeginDragHandler,
                          public DragHandler,
                          public EndDragHandler {
    ENGINE_COMPONENT(FormationLeftItem)
    ENGINE_CLONEABLE(FormationLeftItem)
public:
    WeakRef<CircleScrollRect> circleScrollRect;

    FormationLeftItem() = default;
    FormationLeftItem(const FormationLeftItem& o)
        : CircleScrollRectItemBase(o), circleScrollRect(o.circleScrollRect) {}

    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
    void remapReferences(const CloneMap& map) override;
};

class CircleScrollRect : public Behaviour,
                         public BeginDragHandler,
                         public DragHandler,
                         public EndDragHandler {
    ENGINE_COMPONENT(CircleScrollRect)
    ENGINE_CLONEABLE(CircleScrollRect)
public:
    // Where an upward ring parks an item that has no slot above, along x.
    static constexpr float kParkedX = -80.0f;

    std::vector<WeakRef<CircleScrollRectItemBase>> listItems;
    float oneShiftThreshold = 90.0f;
    bool horizontal = false;

    CircleScrollRect() = default;
    CircleScrollRect(const CircleScrollRect& o);
    ~CircleScrollRect() override;

    const std::vector<Vector3>& itemPostions() const { return itemPostions_; }
    bool dragging() const { return dragging_; }
    bool needAdjust() const { return needAdjust_; }
    bool isDown() const { return isDown_; }

    void Init();
    void RefreshContentListLength();
    void Draging(PointerEventData& e);
    void EndDrag(PointerEventData& e);
    bool ShiftListHorizontal(const Vector2& delta);
    bool ShiftListVertical(const Vector2& delta);
    void ShiftOneTime(bool reverse);
    void AdjustLocationX() { adjust(); }
    void AdjustLocationY() { adjust(); }

    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override { Draging(e); }
    void onEndDrag(PointerEventData& e) override { EndDrag(e); }

    void onStarted() override { Init(); }
    void remapReferences(const CloneMap& map) override;

private:
    bool shift(float component, bool vertical);
    void adjust();
    std::vector<CircleScrollRectItemBase*> items() const;

    std::vector<Vector3> itemPostions_;
    Vector2 dragStartPostion_;
    bool dragging_ = false;
    bool needAdjust_ = false;
    int judgeCount_ = 1;
    bool isDown_ = true;
};
