#pragma once
// Per-operation replacement slots. A patchable class owns one static LuaPatchTable naming its
// patchable operations (overloads under distinct names); each patchable operation begins with
// the table's one null test and, when a script filled the slot, returns the replacement's
// converted result instead of running its own body:
//
//     static inline LuaPatchTableOf s_patch{"Saroq.Counter", "Add", "Reset"};
//     int Counter::Add(int n) {
//         if (s_patch.IsPatched(0)) [[unlikely]] return s_patch.Invoke<int>(0, this, n);
//         ...
//     }
//
// Scripts fill and clear slots through the bridge module "patch":
//     patch.replace(className, operationName, fn)   patch.restore(className, operationName)
// Instance operations hand the object to the replacement as its first argument. Every slot filled
// from an environment is cleared when that environment is disposed.
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "lua/LuaFunction.h"

class LuaPatchTable {
public:
    // A table with its slots on the heap (the test is two loads).
    LuaPatchTable(const char* className, std::initializer_list<const char*> operations);
    // `slots` is the table's own array of one slot per operation (see LuaPatchTableOf).
    LuaPatchTable(const char* className, std::initializer_list<const char*> operations,
                  std::shared_ptr<LuaFunction>* slots);
    ~LuaPatchTable();
    LuaPatchTable(const LuaPatchTable&) = delete;
    LuaPatchTable& operator=(const LuaPatchTable&) = delete;

    // The test at the start of a patchable operation: one load and a null check.
    bool IsPatched(int op) const { return m_slots[op] != nullptr; }

    // Kept out of line and cold so a patchable operation's fast path needs no stack frame.
    template <class... A>
    [[gnu::noinline, gnu::cold]] void Call(int op, const A&... args) const {
        std::shared_ptr<LuaFunction> f = m_slots[op];  // keeps it alive if the script restores the slot
        f->Call(args...);
    }
    template <class R, class... A>
    [[gnu::noinline, gnu::cold]] R Invoke(int op, const A&... args) const {
        std::shared_ptr<LuaFunction> f = m_slots[op];
        return f->Invoke<R>(args...);
    }
    // For operations with out-arguments: the replacement returns the result, then the out-values.
    template <class... R, class... A>
    [[gnu::noinline, gnu::cold]] void Query(int op, std::tuple<R&...> outs, const A&... args) const {
        std::shared_ptr<LuaFunction> f = m_slots[op];
        f->Query(outs, args...);
    }

    const char* ClassName() const { return m_className; }
    int FindOperation(std::string_view name) const;
    void Fill(int op, std::shared_ptr<LuaFunction> fn) { m_slots[op] = std::move(fn); }
    void Clear(int op) { m_slots[op].reset(); }
    void ClearEnvironment(const LuaEnvState* st);

    static LuaPatchTable* Find(std::string_view className);

private:
    const char* m_className;
    std::vector<const char*> m_operations;
    std::unique_ptr<std::shared_ptr<LuaFunction>[]> m_owned;
    std::shared_ptr<LuaFunction>* m_slots;
};

// The table with its slots inline, so the test at the start of an operation is a single load
// from a fixed address.
template <size_t N>
class LuaPatchTableOf : public LuaPatchTable {
public:
    template <class... S>
    explicit LuaPatchTableOf(const char* className, S... operations)
        : LuaPatchTable(className, {operations...}, m_inline) {}

    bool IsPatched(int op) const { return m_inline[op] != nullptr; }

private:
    std::shared_ptr<LuaFunction> m_inline[N];
};
template <class... S>
LuaPatchTableOf(const char*, S...) -> LuaPatchTableOf<sizeof...(S)>;

// The prologue of a replaceable member operation, for every class with a table named s_patch:
// when a script filled slot `op`, the replacement runs (with the object first, then the given
// arguments) and its result is returned; otherwise one load and a test, then the body.
//     void Unit::Stop(int why) { PATCH_SLOT(kStop, why); ... }
//     bool Unit::IsDead() const { PATCH_SLOT_R(bool, kIsDead); ... }
#define PATCH_SLOT(op, ...)                 \
    if (s_patch.IsPatched(op)) [[unlikely]] \
    return s_patch.Call(op, this __VA_OPT__(, ) __VA_ARGS__)
#define PATCH_SLOT_R(R, op, ...)            \
    if (s_patch.IsPatched(op)) [[unlikely]] \
    return s_patch.template Invoke<R>(op, this __VA_OPT__(, ) __VA_ARGS__)

// The same for a const member (an accessor): the replacement gets the object as a plain pointer.
//     uint32_t Unit::ID() const { PATCH_SLOT_GET(uint32_t, kGetID); return m_id; }
#define PATCH_SLOT_GET(R, op, ...)                                                                       \
    if (s_patch.IsPatched(op)) [[unlikely]]                                                              \
    return s_patch.template Invoke<R>(                                                                   \
        op, const_cast<std::remove_const_t<std::remove_pointer_t<decltype(this)>>*>(this) __VA_OPT__(, ) \
                __VA_ARGS__)

namespace LuaPatch {
// The "patch" module's opener (registered as a built-in of every environment).
int OpenModule(lua_State* L);
// Clears every slot filled from the environment.
void ClearEnvironment(const LuaEnvState* st);
}  // namespace LuaPatch
