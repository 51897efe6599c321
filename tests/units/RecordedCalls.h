#pragma once
// The script calls a test environment recorded into its global `calls` list (entries of
// {name = ..., args = table.pack(...)}), read and cleared as "name(arg,arg,...)" separated by spaces.
#include <string>

#include "lua/LuaEnv.h"

inline std::string TakeRecordedCalls(LuaEnv& env) {
    return env.DoStringResult<std::string>(R"(
        local out = {}
        for _, c in ipairs(calls) do
          local a = {}
          for i = 1, c.args.n do a[i] = tostring(c.args[i]) end
          out[#out + 1] = c.name .. '(' .. table.concat(a, ',') .. ')'
        end
        calls = {}
        return table.concat(out, ' '))");
}
