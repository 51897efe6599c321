// Engine-internal: the ordered lists of components whose hooks the frame loop runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

class Component;

// Components ordered by creation sequence. Removal leaves a hole; additions made while the list
// is being walked wait until the walk ends, so a walk never visits an entry twice.
class HookList {
public:
    void add(Component* c);
    void remove(Component* c);
    bool empty() const { return live_ == 0; }
    size_t size() const { return live_; }
    void clear();

    template <class F>
    void forEach(F&& f) {
        ++walking_;
        // The walk reads only the pointer array; sequences are looked at on add and remove.
        Component* const* items = items_.data();
        const size_t n = items_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = items[i];
            if (c) f(c);
        }
        if (--walking_ == 0) settle();
    }
    // Calls hook(c) for every entry, as forEach. An exception escaping one call is logged as type
    // exception and the walk goes on with the next entry. The try block sits outside the loop, so
    // the loop itself is as lean as a plain one.
    template <class F>
    void forEachHook(const char* hookName, F&& hook) {
        ++walking_;
        Component* const* items = items_.data();
        const size_t n = items_.size();
        size_t i = 0;
        while (i < n) {
            try {
                for (; i < n; ++i) {
                    Component* c = items[i];
                    if (c) hook(c);
                }
            } catch (const std::exception& e) {
                // A destroyed or disabled component has left the list: its entry reads null.
                reportHookFailure(items[i], hookName, e.what());
                ++i;
            } catch (...) {
                reportHookFailure(items[i], hookName, "unknown exception");
                ++i;
            }
        }
        if (--walking_ == 0) settle();
    }
    // Removes and returns all entries in order (additions during a walk included).
    std::vector<Component*> takeAll();

private:
    static void reportHookFailure(const Component* c, const char* hookName, const char* what);
    struct Pending {
        uint64_t seq;
        Component* c;
    };
    void insertSorted(uint64_t seq, Component* c);
    void settle();
    // Parallel arrays in creation order; a removed entry leaves a null pointer (its sequence stays).
    std::vector<Component*> items_;
    std::vector<uint64_t> seqs_;
    std::vector<Pending> pending_;
    size_t holes_ = 0;
    size_t live_ = 0;
    int walking_ = 0;
};

class ComponentLifecycle {
public:
    static HookList& created();  // created and not yet destroyed
    static HookList& live();     // enabled and active in the hierarchy
    static HookList& toStart();  // live, not yet started
    static HookList& frame();
    static HookList& late();
    static HookList& fixed();

    // State changes, with the hook they imply.
    static void activate(Component* c);    // owner became active in the hierarchy (or c added)
    static void deactivate(Component* c);  // owner left the hierarchy's active state
    static void setEnabled(Component* c, bool on);
    static void makeLive(Component* c);
    static void makeDead(Component* c);
    static void markStarted(Component* c);  // joins the loop lists
    static void clearAll();
};
