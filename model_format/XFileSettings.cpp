/*
 * Keeps the reader settings for the whole process: the key is a string and needs the mutex, while
 * the limit is a single atomic number.
 */
#include "model_format/XFileSettings.h"

#include <atomic>
#include <mutex>

namespace XFILE {
namespace {
std::mutex g_mutex;
std::string g_key(XFileSettings::kDefaultPackedTextKey);
std::atomic<std::size_t> g_maxInflated{XFileSettings::kDefaultMaxInflatedBytes};
}  // namespace

bool XFileSettings::SetPackedTextKey(std::string_view key) {
    if (key.size() != 32) return false;
    std::lock_guard lock(g_mutex);
    g_key.assign(key);
    return true;
}

std::string XFileSettings::PackedTextKey() {
    std::lock_guard lock(g_mutex);
    // The copy is made while the lock is held, so a later key change cannot touch it.
    return g_key;
}

void XFileSettings::SetMaxInflatedBytes(std::size_t bytes) {
    g_maxInflated = bytes;
}
std::size_t XFileSettings::MaxInflatedBytes() {
    return g_maxInflated;
}

void XFileSettings::Reset() {
    SetPackedTextKey(kDefaultPackedTextKey);
    SetMaxInflatedBytes(kDefaultMaxInflatedBytes);
}

}  // namespace XFILE
