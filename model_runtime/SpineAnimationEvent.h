#pragma once
// The callbacks attached to one playing track entry of a 2D skeleton: what runs when the entry
// starts, ends, completes and passes an event key. Recycled: the manager hands one out on the first
// play on a track entry and takes it back when the runtime disposes of that entry.
#include <functional>
#include <vector>

class SkeletonTrackEntry;

class SpineAnimationEvent {
public:
    using Action = std::function<void()>;
    // One set of callbacks, in the order they were added. A callback added with a key is there at
    // most once per key (the wrappers add their own finish step that way); callbacks without a key
    // are always added.
    struct Set {
        struct Item {
            const void* key = nullptr;
            Action fn;
        };
        std::vector<Item> items;
        void add(Action fn, const void* key = nullptr);
        bool contains(const void* key) const;
        bool empty() const { return items.empty(); }
        size_t size() const { return items.size(); }
        void clear() { items.clear(); }
        // Calls every callback, skipping empty ones; a copy is walked, so a callback may change the
        // set (or recycle the record) safely.
        void call() const;
    };

    Set OnComplete;
    Set OnEvent;
    Set startaction;
    Set endaction;

    // The track entry's notifications.
    void StartPlay() { startaction.call(); }
    void PlayEnd() { endaction.call(); }
    void PlayComplete() { OnComplete.call(); }
    void PlayEvent() { OnEvent.call(); }
    // The entry's dispose: the record goes back to the manager (when there still is one).
    void OnDispose(SkeletonTrackEntry& entry);
    void Reset();
};
