#pragma once
// Float-to-integer conversions for values read from files, on the engine's rule (MathUtil): NaN
// gives 0, values beyond the target range saturate at its limits, the rest truncate toward zero
// (or floor, where named).
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/MathUtil.h"

namespace XFILE {

inline int32_t TruncToInt32(double v) {
    return MathUtil::toInt32(v);
}

inline int32_t FloorToInt32(double v) {
    return TruncToInt32(std::floor(v));
}

// Minimum and maximum that answer NaN when either side is NaN (the reader's stated rule).
inline float MinNaN(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<float>::quiet_NaN();
    return a < b ? a : b;
}
inline float MaxNaN(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<float>::quiet_NaN();
    return a > b ? a : b;
}

}  // namespace XFILE
