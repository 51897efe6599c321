#include "core/PooledRef.h"

#include "core/Logger.h"

uint32_t PooledSlots::Acquire(uint64_t key) {
    std::lock_guard<std::mutex> g(lock_);
    uint32_t index;
    if (freeHead_ != 0) {
        index = freeHead_ - 1;
        freeHead_ = At(index).nextFree;
    } else {
        if (used_ == pageCount_ * kPageSize) {
            if (pageCount_ == kMaxPages) {
                Logger::LogError("PooledSlots: the reference table is full; the reference reads null");
                return kNone;
            }
            pages_[pageCount_++] = new Slot[kPageSize];
        }
        index = used_++;
    }
    At(index).key = key;
    At(index).nextFree = 0;
    ++live_;
    return index;
}

void PooledSlots::SetKey(uint32_t index, uint64_t key) {
    At(index).key = key;
}

void PooledSlots::Release(uint32_t index) {
    std::lock_guard<std::mutex> g(lock_);
    Slot& s = At(index);
    s.key = 0;
    s.nextFree = freeHead_;
    freeHead_ = index + 1;
    --live_;
}

uint32_t PooledSlots::LiveCount() {
    std::lock_guard<std::mutex> g(lock_);
    return live_;
}
