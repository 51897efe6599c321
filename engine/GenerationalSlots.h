#pragma once
// The one weak-reference scheme of the program: a table of slots, each holding a target and a
// generation. A reference is (slot index, generation); letting a slot go bumps its generation, so
// every reference taken before reads null from then on, whatever later takes the slot or the
// target's address. Pages never move, so a look-up is two loads and a compare and takes no lock.
//
// Each kind of target has its own table (the Tag): engine objects, pooled records. With `Locked`
// the table may hand out and take back slots from any thread; without, only from one.
#include <cstdint>
#include <mutex>

template <class Tag, bool Locked>
class GenerationalSlots {
public:
    struct Slot {
        void* object = nullptr;
        uint32_t generation = 1;  // 0 is the null reference's
        // Free slots: the next free slot + 1. Live slots: the table owner's scratch.
        uint32_t link = 0;
    };
    static constexpr uint32_t kNone = UINT32_MAX;
    static constexpr uint32_t kPageBits = 12;
    static constexpr uint32_t kPageSize = 1u << kPageBits;
    static constexpr uint32_t kMaxPages = 1u << 14;

    static Slot& at(uint32_t index) { return pages_[index >> kPageBits][index & (kPageSize - 1)]; }

    // A slot holding `target`, or kNone when the table is full.
    static uint32_t acquire(void* target) {
        Guard g;
        uint32_t index;
        if (freeHead_ != 0) {
            index = freeHead_ - 1;
            freeHead_ = at(index).link;
        } else {
            if (used_ == pageCount_ * kPageSize) {
                if (pageCount_ == kMaxPages) return kNone;
                pages_[pageCount_++] = new Slot[kPageSize];
            }
            index = used_++;
        }
        at(index).object = target;
        at(index).link = 0;
        ++live_;
        return index;
    }
    // Ends every reference to the slot's target and frees the slot.
    static void release(uint32_t index) {
        Guard g;
        Slot& s = at(index);
        s.object = nullptr;
        if (++s.generation == 0) s.generation = 1;
        s.link = freeHead_;
        freeHead_ = index + 1;
        --live_;
    }
    // Ends every reference to the slot's target but keeps the slot for it (a reused target that
    // starts a new life); answers the new generation.
    static uint32_t renew(uint32_t index) {
        Guard g;
        Slot& s = at(index);
        if (++s.generation == 0) s.generation = 1;
        return s.generation;
    }
    static uint32_t liveCount() {
        Guard g;
        return live_;
    }

private:
    struct Guard {
        Guard() {
            if constexpr (Locked) lock_.lock();
        }
        ~Guard() {
            if constexpr (Locked) lock_.unlock();
        }
    };
    static inline Slot* pages_[kMaxPages] = {};
    static inline uint32_t pageCount_ = 0;
    static inline uint32_t freeHead_ = 0;  // index + 1; 0 means none free
    static inline uint32_t used_ = 0;
    static inline uint32_t live_ = 0;
    static inline std::mutex lock_;
};
