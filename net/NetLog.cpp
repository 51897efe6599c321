/*
 * Writes error lines to stderr, one at a time under a process-wide lock.
 */
#include "net/NetLog.h"

#include <cstdio>
#include <mutex>

namespace NetLog {
void Error(std::string_view text) {
    static std::mutex m;
    std::lock_guard<std::mutex> g(m);
    // The precision bounds the read, as a string_view need not be zero-terminated.
    std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(text.size()), text.data());
}
}  // namespace NetLog
