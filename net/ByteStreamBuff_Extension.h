#pragma once
// The scripts' multi-value read of a registered message buffer:
//   ByteStreamBuff_Extension.GetValues(id, count, code1, ..., codeN)
// reads up to `count` values in the order of the value codes (StreamBuffType) and returns them.
// The Lua host installs Init as an environment initialiser.
class LuaEnv;

class ByteStreamBuff_Extension {
public:
    static constexpr int kMaxCodes = 16;
    static void Init(LuaEnv& env);
};
