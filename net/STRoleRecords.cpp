/*
 * Copies out the used front part of a player's extra-data block.
 */
#include "net/STRoleRecords.h"

#include <algorithm>

std::optional<Bytes> STBaseInfo::ExtraDataInUse() const {
    if (!m_szExtraData) return std::nullopt;
    // A size of 120 over 100 held bytes gives 100, keeping the end iterator in range.
    const size_t n = std::min<size_t>(m_uExtraDataSize, m_szExtraData->size());
    return Bytes(m_szExtraData->begin(), m_szExtraData->begin() + static_cast<std::ptrdiff_t>(n));
}
