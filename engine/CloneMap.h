// Maps objects of a template tree to their copies while the tree is copied. Components remap their
// references through it: a reference into the copied tree now points into the copy, anything else
// (shared assets, objects outside the tree) stays as it was.
#pragma once

#include <vector>

#include "engine/Object.h"

class CloneMap {
public:
    // The copy of original, or original itself when it is not part of the copied tree.
    Object* map(Object* original) const;

    template <class T>
    T* remap(T* original) const {
        return static_cast<T*>(map(original));
    }
    template <class T>
    WeakRef<T> remap(const WeakRef<T>& ref) const {
        return WeakRef<T>(remap(ref.get()));
    }
    template <class T>
    void remapAll(std::vector<WeakRef<T>>& refs) const {
        for (auto& r : refs) r = remap(r);
    }
    template <class T>
    void remapAll(std::vector<T*>& ptrs) const {
        for (auto& p : ptrs) p = remap(p);
    }

    CloneMap() = default;
    ~CloneMap();
    CloneMap(const CloneMap&) = delete;
    CloneMap& operator=(const CloneMap&) = delete;

    // Registered by the copier for every object and component of the tree.
    void add(Object* original, Object* copy);
    size_t size() const { return pairs_.size(); }
    void reserve(size_t n) { pairs_.reserve(n); }

private:
    // Each original's slot holds its index here while the copy runs: look-ups are O(1).
    struct Pair {
        Object* original;
        Object* copy;
    };
    std::vector<Pair> pairs_;
};
