#include "core/Singleton.h"

#include <cstdio>

namespace SingletonDetail {

void LogWarning(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

}  // namespace SingletonDetail
