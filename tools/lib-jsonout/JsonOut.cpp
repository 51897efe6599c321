/*
 * Chooses between a quoted string and a raw number for each float.
 */
#include "tools/lib-jsonout/JsonOut.h"

#include <charconv>
#include <cmath>

namespace ToolJson {

void JsonOut::Num(float v) {
    if (std::isnan(v)) {
        w_.String("NaN");
    } else if (std::isinf(v)) {
        w_.String(v > 0 ? "Infinity" : "-Infinity");
    } else {
        char buf[32];
        // to_chars adds no terminating zero, so r.ptr gives the length.
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        w_.RawValue(buf, static_cast<size_t>(r.ptr - buf), rapidjson::kNumberType);
    }
}

}  // namespace ToolJson
