#pragma once
// A compiled effect record as JSON, keys named after the record's fields.
#include <cstdio>

#include "effects/EffectCompiled.h"

namespace EffectCompileTool {

// Writes `ec` (with its sub-records and its four instance records) to `out`, pretty-printed.
void WriteEffectJson(std::FILE* out, const EFFECT_COMPLIED& ec);

}  // namespace EffectCompileTool
