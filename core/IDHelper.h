#pragma once
// Generator of numeric handles: unsigned ids from 1 up to an exclusive limit, in rising order from
// the last id handed out, skipping ids still in use, wrapping back to 1, never 0 (0 means "none").
#include <cstdint>
#include <mutex>
#include <unordered_set>
#include <vector>

class IDHelper {
public:
    IDHelper() = default;
    explicit IDHelper(uint32_t limit) : maxvalue(limit) {}

    // The next free id, marked in use. When every id below the limit is in use the search is
    // bounded: it answers 0 ("none") and logs an error instead of looping for ever.
    uint32_t GetID();
    // Frees an id; an id not in use is ignored.
    void UnRegister(uint32_t id);
    // True for 0 and for ids at or above the limit (which also restarts the search at 1);
    // otherwise whether the id is in use.
    bool HasID(uint32_t id);
    int GetCount() const;
    // The next search starts again at 1; ids in use stay in use.
    void ResetID();
    // Restarts the search and frees every id.
    void Reset();

    uint32_t ID = 0;                  // last id handed out
    uint32_t maxvalue = 0xFFFFFFFFu;  // exclusive limit

    // One lock shared by every generator of the process. Every operation takes it (not only
    // GetID), so freeing on one thread while another takes ids is never a data race.
    static std::mutex o;

private:
    bool HasIDLocked(uint32_t id);
    bool InUse(uint32_t id) const;
    void Mark(uint32_t id);
    void Unmark(uint32_t id);

    // Ids in use. Ids below kDenseLimit (every bounded generator here) live in a bit set grown to
    // the highest id seen, so taking and freeing ids in steady state allocates nothing; higher
    // ids, which only unbounded generators reach, live in a hash set.
    static constexpr uint32_t kDenseLimit = 1u << 20;
    std::vector<uint64_t> m_bits;
    std::unordered_set<uint32_t> m_sparse;
    size_t m_count = 0;
};
