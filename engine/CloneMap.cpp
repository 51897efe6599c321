#include "engine/CloneMap.h"

void CloneMap::add(Object* original, Object* copy) {
    ObjectSlots::Slot& s = ObjectSlots::at(original->slotIndex());
    if (s.link != 0) {
        // Already in a copy in progress (a copy started from inside a copy): look-ups for this
        // object fall back to a search.
        pairs_.push_back({original, copy});
        return;
    }
    pairs_.push_back({original, copy});
    s.link = static_cast<uint32_t>(pairs_.size());
}

CloneMap::~CloneMap() {
    for (size_t i = 0; i < pairs_.size(); ++i) {
        ObjectSlots::Slot& s = ObjectSlots::at(pairs_[i].original->slotIndex());
        if (s.link == i + 1) s.link = 0;
    }
}

Object* CloneMap::map(Object* original) const {
    if (!original) return nullptr;
    uint32_t link = ObjectSlots::at(original->slotIndex()).link;
    if (link != 0 && link <= pairs_.size() && pairs_[link - 1].original == original)
        return pairs_[link - 1].copy;
    if (link != 0) {
        for (const Pair& p : pairs_) {
            if (p.original == original) return p.copy;
        }
    }
    return original;
}
