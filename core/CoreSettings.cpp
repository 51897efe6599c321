/*
 * Holds the two keys as strings created on first use, lets start-up code replace them, and resets
 * the AES cipher after its key changes.
 */
#include "core/CoreSettings.h"

#include "core/AES.h"

namespace {
std::string& ScrambleKey() {
    static std::string key = "3f7a9c2e5b1d8046e2c9a7f13b5d8e60";
    return key;
}
std::string& CipherKey() {
    static std::string key = "Vg7Qp2Lx9Rk4Ts1Wm8Zc5Hn3Jd6Fb0Ye";
    return key;
}
}  // namespace

const std::string& CoreSettings::ScriptScrambleKey() {
    return ScrambleKey();
}
const std::string& CoreSettings::AesKey() {
    return CipherKey();
}

bool CoreSettings::SetScriptScrambleKey(std::string_view key) {
    if (key.size() != 32) return false;
    ScrambleKey() = std::string(key);
    return true;
}

bool CoreSettings::SetAesKey(std::string_view key) {
    if (key.size() != 32) return false;
    // char may be signed, so the cast makes bytes from 0x80 up compare as 128 to 255 and fail the
    // test.
    for (char c : key)
        if (static_cast<unsigned char>(c) > 0x7F) return false;
    CipherKey() = std::string(key);
    AES::Reset();  // the next call keys the cipher afresh
    return true;
}
