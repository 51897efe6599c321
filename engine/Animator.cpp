/*
 * Hashes parameter names to ids and keeps an avatar mask's list of transform paths. A path is
 * built by climbing the parents from a transform up to the root and joining the object names with
 * '/'. admits compares such paths as whole text, so listing a parent does not let its children
 * through.
 */
#include "engine/Animator.h"

#include <vector>

#include "engine/SceneObject.h"
#include "engine/Transform.h"

int Animator::stringToHash(std::string_view name) {
    // FNV-1a: stable across runs and builds.
    uint32_t h = 2166136261u;
    // unsigned char keeps bytes above 127 from sign-extending, which would flip the upper bits of
    // h and change the id.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

void AvatarMask::addTransformPath(std::string path, bool active) {
    for (Entry& e : paths_)
        if (e.path == path) {
            e.active = active;
            return;
        }
    paths_.push_back({std::move(path), active});
}

namespace {
// The path of t below root ("" for root), or false when t is not root or below it.
bool pathBelow(const Transform* root, const Transform* t, std::string& out) {
    std::vector<const Transform*> chain;
    for (const Transform* c = t; c != root; c = c->parent()) {
        if (!c) return false;
        chain.push_back(c);
    }
    out.clear();
    // The chain was gathered leaf first, so it is read backwards: Hand under Arm under root gives
    // "Arm/Hand", without root's own name.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += (*it)->sceneObject()->name();
    }
    return true;
}

void addTree(AvatarMask& mask, const Transform* root, const Transform* t) {
    std::string path;
    if (pathBelow(root, t, path)) mask.addTransformPath(path);
    for (const Transform* c : t->children()) addTree(mask, root, c);
}
}  // namespace

void AvatarMask::addTransformPath(const Transform* root, const Transform* t, bool recursive) {
    if (!root || !t) return;
    std::string path;
    if (!pathBelow(root, t, path)) return;
    if (recursive)
        addTree(*this, root, t);
    else
        addTransformPath(path);
}

bool AvatarMask::admits(std::string_view path) const {
    if (paths_.empty()) return true;
    for (const Entry& e : paths_)
        if (e.path == path) return e.active;
    return false;
}
