#pragma once
// Float-to-integer conversions for values read from files. A direct cast of an out-of-range float
// is undefined behaviour, so the rule here is: NaN gives 0, values beyond the target range
// saturate at its limits, everything else converts as the named rounding says.
#include <cmath>
#include <cstdint>
#include <limits>

namespace XFILE {

inline int32_t TruncToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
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
