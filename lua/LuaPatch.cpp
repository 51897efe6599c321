/*
 * Lets Lua scripts swap the body of a named C++ operation at run time. Patch tables enter one
 * shared registry when they are constructed and leave it when they are destroyed. A script call
 * looks up the table by class name, turns the operation name into a slot index, then fills or
 * clears that slot. ClearEnvironment walks the whole registry and drops the slots that belong to
 * one environment.
 */
#include "lua/LuaPatch.h"

#include <algorithm>

namespace {

// A function-local static, so tables that are static objects in other source files can register in
// whatever order those files initialize. The vector is complete before the first table's
// constructor ends, so it is also destroyed after that table and the destructor can still erase
// from it.
std::vector<LuaPatchTable*>& Tables() {
    static std::vector<LuaPatchTable*> tables;
    return tables;
}

std::pair<LuaPatchTable*, int> Resolve(lua_State* L, const char* fn) {
    if (lua_type(L, 1) != LUA_TSTRING || lua_type(L, 2) != LUA_TSTRING)
        throw LuaConversionError(std::string("patch.") + fn + ": class and operation names must be strings");
    std::string_view cls = LuaDetail::ToStringView(L, 1);
    std::string_view op = LuaDetail::ToStringView(L, 2);
    LuaPatchTable* table = LuaPatchTable::Find(cls);
    if (!table)
        throw LuaConversionError(std::string("patch.") + fn + ": class '" + std::string(cls) +
                                 "' has no replacement slots");
    int index = table->FindOperation(op);
    if (index < 0)
        throw LuaConversionError(std::string("patch.") + fn + ": '" + std::string(cls) +
                                 "' has no patchable operation '" + std::string(op) + "'");
    return {table, index};
}

int Replace(lua_State* L) {
    return LuaDetail::Protect(L, [](lua_State* L) -> int {
        auto [table, op] = Resolve(L, "replace");
        if (lua_type(L, 3) != LUA_TFUNCTION)
            throw LuaConversionError(std::string("patch.replace: function expected, got ") +
                                     luaL_typename(L, 3));
        // Named after the slot for error messages; the table outlives the handle.
        table->Fill(op, std::make_shared<LuaFunction>(L, 3, table->ClassName()));
        return 0;
    });
}

int Restore(lua_State* L) {
    return LuaDetail::Protect(L, [](lua_State* L) -> int {
        auto [table, op] = Resolve(L, "restore");
        table->Clear(op);
        return 0;
    });
}

}  // namespace

LuaPatchTable::LuaPatchTable(const char* className, std::initializer_list<const char*> operations)
    : m_className(className),
      m_operations(operations),
      m_owned(std::make_unique<std::shared_ptr<LuaFunction>[]>(operations.size())),
      m_slots(m_owned.get()) {
    Tables().push_back(this);
}

// Only the address of `slots` is stored. For LuaPatchTableOf the array is a member of the derived
// class and is not constructed yet, so this constructor must not read or write it.
LuaPatchTable::LuaPatchTable(const char* className, std::initializer_list<const char*> operations,
                             std::shared_ptr<LuaFunction>* slots)
    : m_className(className), m_operations(operations), m_slots(slots) {
    Tables().push_back(this);
}

LuaPatchTable::~LuaPatchTable() {
    auto& t = Tables();
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
}

// The result doubles as the slot index: with operations "Add", "Reset", the name "Reset" gives 1
// and an unlisted name gives -1.
int LuaPatchTable::FindOperation(std::string_view name) const {
    for (size_t i = 0; i < m_operations.size(); ++i)
        if (name == m_operations[i]) return static_cast<int>(i);
    return -1;
}

void LuaPatchTable::ClearEnvironment(const LuaEnvState* st) {
    for (size_t i = 0; i < m_operations.size(); ++i) {
        // A handle whose state is already gone belongs to no live environment either.
        if (m_slots[i] && (!m_slots[i]->L() || LuaEnvState::From(m_slots[i]->L()) == st)) m_slots[i].reset();
    }
}

LuaPatchTable* LuaPatchTable::Find(std::string_view className) {
    for (LuaPatchTable* t : Tables())
        if (className == t->m_className) return t;
    return nullptr;
}

namespace LuaPatch {

int OpenModule(lua_State* L) {
    static const luaL_Reg funcs[] = {{"replace", &Replace}, {"restore", &Restore}, {nullptr, nullptr}};
    luaL_newlib(L, funcs);
    return 1;
}

void ClearEnvironment(const LuaEnvState* st) {
    for (LuaPatchTable* t : Tables()) t->ClearEnvironment(st);
}

}  // namespace LuaPatch
