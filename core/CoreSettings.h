#pragma once
// Keys that the program once had built in, held as settings so a deployment can set its own.
// Each default is the value the shipped content was made with. Set them before the first use
// (start-up, on the main thread); they are read without a lock afterwards.
#include <string>
#include <string_view>

class CoreSettings {
public:
    // 32 characters; byte i of a scrambled script is XOR-ed with character i mod 32.
    static const std::string& ScriptScrambleKey();
    // 32 ASCII characters: the AES-256 key of the `AES` text cipher.
    static const std::string& AesKey();

    // Both return false and keep the old value when the text is not exactly 32 characters
    // (the AES key must also be ASCII).
    static bool SetScriptScrambleKey(std::string_view key);
    static bool SetAesKey(std::string_view key);
};
