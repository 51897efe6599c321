#pragma once
// The table of numbered script callbacks: each eGameLUAInteractionType id is bound, whenever an
// environment is built, to a script global function of a fixed name, and native code calls it
// through the typed forms below.
//
// Unbound behaviour (no environment, the global was missing at binding time, id 12 or 51, or an
// id outside 1..85, which is also logged):
//   CallLuaFuncation           skipped
//   FunLuaFuncation (1 result) answers false, the result gets its type's default
//   FunLuaFuncation (k results) raises the callback-not-bound LuaException into the caller
//   GetLuaFunction             null: push-style callers skip the call
// A script error, a wrong result type or too few results in any form propagates into the caller
// as a LuaException after the Lua stack is restored; nothing here catches it.
#include <tuple>
#include <vector>

#include "core/eGameLUAInteractionType.h"
#include "lua/LuaCallable.h"
#include "lua/LuaFunction.h"

class CSharpCallLuaUtil {
public:
    // Empties the table, then binds the 83 ids that have a script function from `env`'s globals.
    static void Init(LuaEnv& env);
    // Looks `name` up in `env`'s globals and adds (id, handle or none). An id already in the
    // table is an error (std::invalid_argument); `name` must outlive the binding.
    static void RegisitLuaFunction(LuaEnv& env, eGameLUAInteractionType id, const char* name);
    // Releases every handle, then empties the table.
    static void ClearFuncation();
    // The bound handle, or null.
    static LuaFunction* GetLuaFunction(eGameLUAInteractionType id);
    // The fixed script function name of an id (null for 12, 51 and ids outside the table).
    static const char* ScriptFunctionName(eGameLUAInteractionType id);

    // Notification: 0 to 13 or exactly 15 arguments, no result.
    template <class... A>
    static void CallLuaFuncation(eGameLUAInteractionType id, const A&... args) {
        static_assert(sizeof...(A) <= 13 || sizeof...(A) == 15, "notifications take 0 to 13 or 15 arguments");
        if (LuaFunction* f = Find(id)) f->Call(args...);
    }

    // The list handed over as one value (a sequence table).
    template <class T>
    static void CallLuaFuncationParam(eGameLUAInteractionType id, const std::vector<T>& list) {
        if (LuaFunction* f = Find(id)) f->Call(list);
    }

    // One-result query: 0 to 10 inputs. True with the converted first result when bound;
    // false with the default result when not.
    template <class R, class... A>
    static bool FunLuaFuncation(eGameLUAInteractionType id, R& result, const A&... in) {
        static_assert(sizeof...(A) <= 10, "one-result queries take up to 10 inputs");
        LuaFunction* f = Find(id);
        if (!f) {
            result = R{};
            return false;
        }
        result = f->Invoke<R>(in...);
        return true;
    }

    // Multi-result query: the first k results into `results` (std::tie(a, b, ...)).
    template <class... R, class... A>
    static void FunLuaFuncation(eGameLUAInteractionType id, std::tuple<R&...> results, const A&... in) {
        constexpr size_t n = sizeof...(A), k = sizeof...(R);
        static_assert((n == 0 && k >= 2 && k <= 5) || (n == 1 && k >= 2 && k <= 13) ||
                          (n == 2 && ((k >= 2 && k <= 6) || k == 26 || k == 38)) ||
                          (n >= 3 && n <= 10 && k >= 2 && k <= 5),
                      "not one of the offered multi-result shapes");
        LuaFunction* f = Find(id);
        if (!f) ThrowNotBound(id);
        f->Query(results, in...);
    }

    [[noreturn]] static void ThrowNotBound(eGameLUAInteractionType id);

private:
    static LuaFunction* Find(eGameLUAInteractionType id) {
        auto i = static_cast<uint32_t>(id);
        if (i >= static_cast<uint32_t>(kGameLUAInteractionTypeCount)) return OutOfRange(id);
        Entry& e = s_table[i];
        return e.fn.IsValid() ? &e.fn : nullptr;
    }
    static LuaFunction* OutOfRange(eGameLUAInteractionType id);

    struct Entry {
        bool inMap;
        LuaFunction fn;
    };
    static Entry s_table[kGameLUAInteractionTypeCount];
};
