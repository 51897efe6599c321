#include "engine/CloneMap.h"

#include <algorithm>

void CloneMap::add(Object* original, Object* copy) {
    pairs_.push_back({original, copy});
    sealed_ = false;
}

void CloneMap::seal() {
    std::sort(pairs_.begin(), pairs_.end(),
              [](const Pair& a, const Pair& b) { return a.original < b.original; });
    sealed_ = true;
}

Object* CloneMap::map(Object* original) const {
    if (!original) return nullptr;
    if (!sealed_) const_cast<CloneMap*>(this)->seal();
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), original,
                               [](const Pair& p, Object* o) { return p.original < o; });
    if (it != pairs_.end() && it->original == original) return it->copy;
    return original;
}
