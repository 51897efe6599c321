/*
 * Passes the text on, keeping the engine log header out of Singleton.h.
 */
#include "core/Singleton.h"

#include "engine/EngineLog.h"

namespace SingletonDetail {

void LogWarning(std::string_view text) {
    EngineLog::warning(text);
}

}  // namespace SingletonDetail
