// A list of listeners that a widget calls when something happens to it (a click, a new value).
// Listeners are called in the order they were added. A listener may add or remove listeners, or
// make the widget fire again, while it runs: a pass calls the listeners that were there when it
// began and are still there when their turn comes. An exception escaping a listener ends the pass
// and reaches whoever fired (a script error ends the operation that made the call; the event
// system logs what reaches it). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

template <class... A>
class Signal {
public:
    using Listener = std::function<void(A...)>;
    using Id = uint64_t;

    // Answers the id that removes the listener again; an empty function is not added (0).
    Id addListener(Listener fn) {
        if (!fn) return 0;
        auto entry = std::make_shared<Entry>(Entry{++lastId_, std::move(fn), true});
        entries_.push_back(entry);
        return entry->id;
    }
    // Answers whether the id named a listener.
    bool removeListener(Id id) {
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->live = false;
                entries_.erase(it);
                return true;
            }
        }
        return false;
    }
    void removeAllListeners() {
        for (auto& e : entries_) e->live = false;
        entries_.clear();
    }
    size_t listenerCount() const { return entries_.size(); }

    void invoke(A... args) const {
        if (entries_.empty()) return;
        // The pass holds the listeners it began with; a few of them fit on the stack, so a
        // widget firing every frame allocates nothing.
        if (entries_.size() <= kInlinePass) {
            std::array<std::shared_ptr<Entry>, kInlinePass> pass;
            const size_t n = entries_.size();
            for (size_t i = 0; i < n; ++i) pass[i] = entries_[i];
            for (size_t i = 0; i < n; ++i)
                if (pass[i]->live) pass[i]->fn(args...);
            return;
        }
        const std::vector<std::shared_ptr<Entry>> pass = entries_;
        for (const auto& e : pass) {
            if (!e->live) continue;
            e->fn(args...);
        }
    }

private:
    static constexpr size_t kInlinePass = 4;
    struct Entry {
        Id id;
        Listener fn;
        bool live;
    };
    std::vector<std::shared_ptr<Entry>> entries_;
    Id lastId_ = 0;
};
