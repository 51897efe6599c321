/*
 * Answers name lookups over the loaded lists by scanning them in order, so the first match wins
 * and the cost grows with the list. Pointers handed out lead into the object's own vectors and
 * last only as long as it does.
 */
#include "kits/skeleton/SkeletonData.h"

#include <algorithm>

// A slot the skin does not list gives false, like an unknown attachment.
bool SkeletonSkin::has(int slot, std::string_view attachment) const {
    auto it = attachments.find(slot);
    if (it == attachments.end()) return false;
    return std::find(it->second.begin(), it->second.end(), attachment) != it->second.end();
}

namespace {
template <class T>
int indexByName(const std::vector<T>& v, std::string_view name) {
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].name == name) return static_cast<int>(i);
    // Callers must test for -1 before the cast to size_t, which would turn it into a huge index.
    return -1;
}
}  // namespace

int SkeletonData::findBone(std::string_view name) const {
    return indexByName(bones_, name);
}
int SkeletonData::findSlot(std::string_view name) const {
    return indexByName(slots_, name);
}
const SkeletonSkin* SkeletonData::findSkin(std::string_view name) const {
    int i = indexByName(skins_, name);
    return i < 0 ? nullptr : &skins_[static_cast<size_t>(i)];
}
const SkeletonSkin* SkeletonData::defaultSkin() const {
    return findSkin("default");
}
const SkeletonEventData* SkeletonData::findEvent(std::string_view name) const {
    int i = indexByName(events_, name);
    return i < 0 ? nullptr : &events_[static_cast<size_t>(i)];
}
const SkeletonAnimationData* SkeletonData::findAnimation(std::string_view name) const {
    int i = indexByName(animations_, name);
    return i < 0 ? nullptr : &animations_[static_cast<size_t>(i)];
}
