/*
 * Lets a script read several values from one message buffer in a single call. Init publishes the
 * function in a global table; a call then looks the buffer up by its registry id, walks the value
 * codes and pushes the result of the matching typed getter for each. The body runs inside
 * LuaDetail::Protect, and argument errors reach it as C++ exceptions, so local objects are
 * destroyed normally.
 */
#include "net/ByteStreamBuff_Extension.h"

#include <lua.hpp>

#include <string>

#include "lua/LuaEnv.h"
#include "lua/LuaStack.h"
#include "net/ByteStreamBuff.h"
#include "net/StreamBuffType.h"

namespace {

// Adds the position to a failed conversion, so a bad third argument reads "bad argument #3 to
// 'GetValues'" followed by the cause.
lua_Integer Arg(lua_State* L, int idx) {
    try {
        return LuaDetail::ToInteger<lua_Integer>(L, idx);
    } catch (const LuaConversionError& e) {
        throw LuaConversionError("bad argument #" + std::to_string(idx) + " to 'GetValues' (" + e.what() +
                                 ")");
    }
}

int GetValues(lua_State* L) {
    return LuaDetail::Protect(L, [](lua_State* L) -> int {
        // The first two arguments are the id and the count: with four arguments on the stack there
        // are 2 codes.
        const int codes = lua_gettop(L) - 2;
        if (codes > ByteStreamBuff_Extension::kMaxCodes) {
            // luaL_where pushes the calling script's position, and lua_concat joins it with the
            // text into one message on top of the stack.
            luaL_where(L, 1);
            lua_pushfstring(L, "GetValues: at most %d value codes, got %d",
                            ByteStreamBuff_Extension::kMaxCodes, codes);
            lua_concat(L, 2);
            return -1;
        }
        // Conversions that throw, not luaL_opt*: a Lua error raised here would jump over this frame.
        const auto id = static_cast<uint32_t>(Arg(L, 1));
        const lua_Integer count = Arg(L, 2);
        ByteStreamBuff* b = ByteStreamBuff::GetByteStreamBuff(id);
        // An id that is no longer registered gives the script no values rather than an error.
        if (b == nullptr || count <= 0) return 0;
        // The smaller number wins: a count of 5 with 3 codes reads 3 values, so no code is looked
        // for past the arguments.
        lua_Integer wanted = std::min<lua_Integer>(count, codes);
        lua_checkstack(L, static_cast<int>(wanted) + 1);
        int pushed = 0;
        for (int i = 0; i < wanted; ++i) {
            // Codes are addressed from the bottom of the stack, so the results pushed above them
            // do not shift their positions.
            switch (static_cast<StreamBuffType>(Arg(L, 3 + i))) {
                case StreamBuffType::UInt8:
                    lua_pushinteger(L, b->GetUInt8());
                    break;
                case StreamBuffType::Int8:
                    lua_pushinteger(L, b->GetInt8());
                    break;
                case StreamBuffType::UInt16:
                    lua_pushinteger(L, b->GetUInt16());
                    break;
                case StreamBuffType::Int16:
                    lua_pushinteger(L, b->GetInt16());
                    break;
                case StreamBuffType::UInt32:
                    lua_pushinteger(L, static_cast<lua_Integer>(b->GetUInt32()));
                    break;
                case StreamBuffType::Int32:
                    lua_pushinteger(L, b->GetInt32());
                    break;
                // Lua integers are 64-bit signed: an unsigned value above 2^63 keeps its bits.
                case StreamBuffType::UInt64:
                    lua_pushinteger(L, static_cast<lua_Integer>(b->GetUInt64()));
                    break;
                case StreamBuffType::Int64:
                    lua_pushinteger(L, b->GetInt64());
                    break;
                case StreamBuffType::Float:
                    lua_pushnumber(L, b->GetFloat());
                    break;
                case StreamBuffType::String: {
                    std::string s = b->GetString(0);
                    // The explicit size keeps zero bytes inside the text.
                    lua_pushlstring(L, s.data(), s.size());
                    break;
                }
                case StreamBuffType::ID:
                    // This is the uID from the message header, not the registry id the script
                    // passed in, and it takes nothing from the data.
                    lua_pushinteger(L, static_cast<lua_Integer>(b->GetID()));
                    break;
                default:
                    // Values pushed so far are still returned, and later codes are not looked at.
                    return pushed;  // 0, Bool, UTF8String or unknown: reading ends here
            }
            ++pushed;
        }
        return pushed;
    });
}

}  // namespace

// lua_setfield and lua_setglobal each pop what they store, so the stack ends at the height it had.
void ByteStreamBuff_Extension::Init(LuaEnv& env) {
    lua_State* L = env.L();
    lua_newtable(L);
    lua_pushcfunction(L, &GetValues);
    lua_setfield(L, -2, "GetValues");
    lua_setglobal(L, "ByteStreamBuff_Extension");
}
