#pragma once
// The one way a thread hands items to another: any thread pushes under a short lock; the owner
// takes everything queued so far in one swap and works through it outside the lock. The two
// vectors trade places, so in steady state neither side allocates.
#include <algorithm>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

template <class T>
class HandOffQueue {
public:
    void push(T item) {
        std::lock_guard<std::mutex> lock(m_);
        items_.push_back(std::move(item));
    }
    // Everything queued before the call, oldest first, into `out` (cleared first).
    void takeAll(std::vector<T>& out) {
        out.clear();
        std::lock_guard<std::mutex> lock(m_);
        out.swap(items_);
    }
    // Puts items taken but not handled back in front of what was queued since, in their order
    // (an owner whose handling of a batch ended early loses nothing).
    template <class It>
    void putBack(It first, It last) {
        if (first == last) return;
        std::lock_guard<std::mutex> lock(m_);
        items_.insert(items_.begin(), std::make_move_iterator(first), std::make_move_iterator(last));
    }
    bool empty() const {
        std::lock_guard<std::mutex> lock(m_);
        return items_.empty();
    }
    void clear() {
        std::lock_guard<std::mutex> lock(m_);
        items_.clear();
    }

private:
    mutable std::mutex m_;
    std::vector<T> items_;
};
