/*
 * Keeps and runs the callback sets of one track entry, and hands the record back to the manager
 * once that entry is disposed of.
 */
#include "model_runtime/SpineAnimationEvent.h"

#include "model_runtime/SpineManager.h"

void SpineAnimationEvent::Set::add(Action fn, const void* key) {
    if (!fn) return;
    // The first callback for a key stays; a later one with the same key is dropped, not swapped
    // in.
    if (key && contains(key)) return;
    items.push_back({key, std::move(fn)});
}

bool SpineAnimationEvent::Set::contains(const void* key) const {
    for (const Item& i : items)
        if (i.key == key) return true;
    return false;
}

void SpineAnimationEvent::Set::call() const {
    if (items.empty()) return;
    const std::vector<Item> copy = items;
    for (const Item& i : copy)
        if (i.fn) i.fn();
}

void SpineAnimationEvent::Reset() {
    OnComplete.clear();
    OnEvent.clear();
    startaction.clear();
    endaction.clear();
}

void SpineAnimationEvent::OnDispose(SkeletonTrackEntry& entry) {
    // An entry can be disposed of after the manager has gone; there is then no pool to return to.
    if (SpineManager::HasInstance()) SpineManager::Instance()->RecycleSpineAnimationEvent(this, entry);
}
