#include "core/IDHelper.h"

#include <algorithm>

#include "core/Logger.h"

std::mutex IDHelper::o;

uint32_t IDHelper::GetID() {
    std::lock_guard<std::mutex> lock(o);
    // Ids 1 .. maxvalue-1 exist; when all of them are taken no search can succeed.
    const uint64_t capacity = maxvalue > 0 ? uint64_t(maxvalue) - 1 : 0;
    if (m_count >= capacity) {
        Logger::LogError("IDHelper: every id below {0} is in use", maxvalue);
        return 0;
    }
    // A free id exists, so at most maxvalue + 1 steps reach it (one pass up to the limit and one
    // from 1); the explicit bound keeps the loop finite even if that reasoning were ever broken.
    for (uint64_t steps = 0; steps <= uint64_t(maxvalue) + 1; ++steps) {
        ++ID;
        if (HasIDLocked(ID)) continue;
        Mark(ID);
        return ID;
    }
    Logger::LogError("IDHelper: no free id found below {0}", maxvalue);
    return 0;
}

bool IDHelper::HasIDLocked(uint32_t id) {
    if (id == 0) return true;
    if (id >= maxvalue) {
        ID = 0;
        return true;
    }
    return InUse(id);
}

bool IDHelper::HasID(uint32_t id) {
    std::lock_guard<std::mutex> lock(o);
    return HasIDLocked(id);
}

void IDHelper::UnRegister(uint32_t id) {
    std::lock_guard<std::mutex> lock(o);
    Unmark(id);
}

int IDHelper::GetCount() const {
    std::lock_guard<std::mutex> lock(o);
    return static_cast<int>(m_count);
}

void IDHelper::ResetID() {
    std::lock_guard<std::mutex> lock(o);
    ID = 0;
}

void IDHelper::Reset() {
    std::lock_guard<std::mutex> lock(o);
    ID = 0;
    std::fill(m_bits.begin(), m_bits.end(), 0);
    m_sparse.clear();
    m_count = 0;
}

bool IDHelper::InUse(uint32_t id) const {
    if (id < kDenseLimit) {
        const size_t word = id / 64;
        return word < m_bits.size() && (m_bits[word] >> (id % 64) & 1u) != 0;
    }
    return m_sparse.count(id) != 0;
}

void IDHelper::Mark(uint32_t id) {
    if (id < kDenseLimit) {
        const size_t word = id / 64;
        if (word >= m_bits.size()) {
            // Geometric growth, capped at the dense range: the set reaches its steady size in a
            // few steps whatever the pattern of ids.
            size_t words = std::max<size_t>(m_bits.size() * 2, 16);
            words = std::min<size_t>(std::max(words, word + 1), kDenseLimit / 64);
            m_bits.resize(words, 0);
        }
        const uint64_t bit = uint64_t(1) << (id % 64);
        if ((m_bits[word] & bit) == 0) {
            m_bits[word] |= bit;
            ++m_count;
        }
        return;
    }
    if (m_sparse.insert(id).second) ++m_count;
}

void IDHelper::Unmark(uint32_t id) {
    if (id < kDenseLimit) {
        const size_t word = id / 64;
        if (word >= m_bits.size()) return;
        const uint64_t bit = uint64_t(1) << (id % 64);
        if ((m_bits[word] & bit) != 0) {
            m_bits[word] &= ~bit;
            --m_count;
        }
        return;
    }
    if (m_sparse.erase(id) != 0) --m_count;
}
