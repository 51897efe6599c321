// The effect configuration compiler on any bytes: it answers, and what it keeps is whole.
#include <cstddef>
#include <cstdint>
#include <string>

#include "effects/CEffectManager.h"
#include "engine/EngineLog.h"

// Compiles the input as one effect configuration and holds the compiler to an either-or answer. A
// kept result comes with no reason text, all four of its sub-objects and an Instance for each
// index 0 to 3; an empty result must come with a reason.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        EngineLog::setOutput({});
        return true;
    }();
    (void)quiet;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string reason;
    Cache c = CEffectManager::CompileCache("fuzz.txt", &bytes, &reason);
    if (c.ec) {
        if (!reason.empty() || !c.ec->instance || !c.ec->shakeAxis || !c.ec->rotateShake ||
            !c.ec->sShootRayParam)
            __builtin_trap();
        if (c.ec->fCameraDirOffset > 1.5f) __builtin_trap();
        for (int i = 0; i < 4; ++i)
            if (!c.ec->Instance(i)) __builtin_trap();
    } else if (reason.empty()) {
        __builtin_trap();
    }
    return 0;
}
