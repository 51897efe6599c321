/*
 * Gives Lua a protobuf codec that works from schemas loaded at run time, without generated
 * classes. Load builds a descriptor pool from a serialized FileDescriptorSet, Encode copies a Lua
 * table into a dynamic message and serializes it, and Decode parses bytes and copies the message
 * into Lua tables. The three share one PbState, a userdata held as their upvalue, whose uservalue
 * caches a metatable per message type. A type must be loaded before it can be encoded or decoded.
 * Wrong argument types and bad tables throw, while a rejected schema or malformed bytes return
 * false or nil plus a message.
 */
#include "lua/LuaPbModule.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/descriptor_database.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/message.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "lua/LuaEnv.h"
#include "lua/LuaStack.h"

namespace gp = google::protobuf;

namespace {

// Deepest level accepted, with the outermost message at 0, so 101 plainly nested messages pass and
// one more throws. It bounds the recursion of Fill and PushMessage; a Lua table that contains
// itself ends here too.
constexpr int kMaxDepth = 100;

// Collects what the pool reports while Load builds files, so that Load can return the text to the
// script.
class FirstError : public gp::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                  const std::string& message) override {
        // Later errors are ignored once text is set. File "a.proto", element "Foo.x" and message
        // "bad" give "a.proto: Foo.x: bad"; an empty element leaves "a.proto: bad".
        if (text.empty()) text = filename + ": " + (element.empty() ? "" : element + ": ") + message;
    }
    std::string text;
};

// The schema of one environment: everything loaded so far, rebuilt as a whole on each load so a
// failed load leaves the previous schema untouched.
struct PbState {
    std::vector<gp::FileDescriptorProto> files;
    std::unique_ptr<gp::SimpleDescriptorDatabase> db;
    std::unique_ptr<FirstError> errors;
    std::unique_ptr<gp::DescriptorPool> pool;
    std::unique_ptr<gp::DynamicMessageFactory> factory;

    // Tears down from the top: the factory's prototypes use the pool's descriptors, and the pool
    // holds raw pointers to db and errors. errors needs no reset here, since members are destroyed
    // after this body, when the pool is already gone.
    ~PbState() {
        factory.reset();
        pool.reset();
        db.reset();
    }
};

// Valid only while one of the module's own closures is running, because the upvalue index refers
// to the running function. StateGc has no upvalue and takes the userdata as its argument instead.
PbState* State(lua_State* L) {
    return static_cast<PbState*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// Never returns null. Before the first successful load there is no pool, so every name is reported
// as unknown; callers may therefore use st->factory once this has returned.
const gp::Descriptor* FindType(lua_State* L, PbState* st, const char* fn) {
    if (lua_type(L, 1) != LUA_TSTRING)
        throw std::runtime_error(std::string("pb.") + fn + ": type name expected, got " +
                                 luaL_typename(L, 1));
    std::string_view name = LuaDetail::ToStringView(L, 1);
    // Accepts the fully qualified form with a leading dot, so ".pkg.Msg" and "pkg.Msg" find the
    // same type.
    if (!name.empty() && name[0] == '.') name.remove_prefix(1);
    const gp::Descriptor* d = st->pool ? st->pool->FindMessageTypeByName(std::string(name)) : nullptr;
    if (!d)
        throw std::runtime_error(std::string("pb.") + fn + ": unknown message type '" + std::string(name) +
                                 "'");
    return d;
}

// ---- encode ----

[[noreturn]] void Bad(const gp::FieldDescriptor* f, const std::string& what) {
    throw std::runtime_error("pb.encode: field '" + f->full_name() + "': " + what);
}

// Reads an integer within lo..hi or throws through Bad. Floats with an integral value are
// accepted, so 3.0 gives 3 while 3.5 throws; a string such as "3" is refused, with no conversion.
int64_t ToInt(lua_State* L, int idx, const gp::FieldDescriptor* f, int64_t lo, int64_t hi) {
    int64_t v = 0;
    if (lua_isinteger(L, idx)) {
        v = lua_tointeger(L, idx);
    } else if (lua_type(L, idx) == LUA_TNUMBER) {
        double d = lua_tonumber(L, idx);
        // The range test must precede the cast, which is undefined for a double outside int64. The
        // upper bound is exclusive because 2^63 itself does not fit, while -2^63 does. NaN fails
        // the floor comparison and infinities fail the range.
        if (d != std::floor(d) || !(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            Bad(f, "integer expected, got a number with a fraction or out of range");
        v = static_cast<int64_t>(d);
    } else {
        Bad(f, std::string("integer expected, got ") + luaL_typename(L, idx));
    }
    if (v < lo || v > hi) Bad(f, "value " + std::to_string(v) + " out of range");
    return v;
}

void Fill(lua_State* L, gp::Message* m, int idx, int depth);

// Converts the one Lua value at idx and stores it in field f. With `add` it is appended to a
// repeated field, otherwise it sets a singular one; the key and value of a map entry count as
// singular. The Lua type must match the field's type, apart from integral floats for integers and
// names or numbers for enums.
void SetScalar(lua_State* L, gp::Message* m, const gp::FieldDescriptor* f, int idx, bool add, int depth) {
    const gp::Reflection* r = m->GetReflection();
    using FD = gp::FieldDescriptor;
    switch (f->cpp_type()) {
        case FD::CPPTYPE_INT32: {
            auto v = static_cast<int32_t>(ToInt(L, idx, f, INT32_MIN, INT32_MAX));
            add ? r->AddInt32(m, f, v) : r->SetInt32(m, f, v);
            break;
        }
        case FD::CPPTYPE_UINT32: {
            auto v = static_cast<uint32_t>(ToInt(L, idx, f, 0, UINT32_MAX));
            add ? r->AddUInt32(m, f, v) : r->SetUInt32(m, f, v);
            break;
        }
        case FD::CPPTYPE_INT64: {
            int64_t v = ToInt(L, idx, f, INT64_MIN, INT64_MAX);
            add ? r->AddInt64(m, f, v) : r->SetInt64(m, f, v);
            break;
        }
        // For example -1 is stored as 18446744073709551615. Values from 2^63 up have to be passed
        // as negative integers, since a float that large fails in ToInt.
        case FD::CPPTYPE_UINT64: {  // bit pattern of the Lua integer, like every unsigned 64-bit value
            auto v = static_cast<uint64_t>(ToInt(L, idx, f, INT64_MIN, INT64_MAX));
            add ? r->AddUInt64(m, f, v) : r->SetUInt64(m, f, v);
            break;
        }
        case FD::CPPTYPE_FLOAT:
        case FD::CPPTYPE_DOUBLE: {
            if (lua_type(L, idx) != LUA_TNUMBER)
                Bad(f, std::string("number expected, got ") + luaL_typename(L, idx));
            double d = lua_tonumber(L, idx);
            if (f->cpp_type() == FD::CPPTYPE_FLOAT)
                add ? r->AddFloat(m, f, static_cast<float>(d)) : r->SetFloat(m, f, static_cast<float>(d));
            else
                add ? r->AddDouble(m, f, d) : r->SetDouble(m, f, d);
            break;
        }
        case FD::CPPTYPE_BOOL: {
            if (lua_type(L, idx) != LUA_TBOOLEAN)
                Bad(f, std::string("boolean expected, got ") + luaL_typename(L, idx));
            bool b = lua_toboolean(L, idx);
            add ? r->AddBool(m, f, b) : r->SetBool(m, f, b);
            break;
        }
        // Covers both string and bytes fields. The type test also refuses numbers, which Lua would
        // otherwise turn into strings in place; for a map key that would upset the lua_next loop
        // in Fill.
        case FD::CPPTYPE_STRING: {
            if (lua_type(L, idx) != LUA_TSTRING)
                Bad(f, std::string("string expected, got ") + luaL_typename(L, idx));
            std::string s(LuaDetail::ToStringView(L, idx));
            add ? r->AddString(m, f, std::move(s)) : r->SetString(m, f, std::move(s));
            break;
        }
        // Takes either the value's name or its number, and both must be declared in the enum.
        // Decode hands back names.
        case FD::CPPTYPE_ENUM: {
            const gp::EnumValueDescriptor* ev = nullptr;
            if (lua_type(L, idx) == LUA_TSTRING) {
                ev = f->enum_type()->FindValueByName(std::string(LuaDetail::ToStringView(L, idx)));
                if (!ev) Bad(f, "unknown enum name '" + std::string(LuaDetail::ToStringView(L, idx)) + "'");
            } else {
                auto n = static_cast<int>(ToInt(L, idx, f, INT32_MIN, INT32_MAX));
                ev = f->enum_type()->FindValueByNumber(n);
                if (!ev) Bad(f, "unknown enum value " + std::to_string(n));
            }
            add ? r->AddEnum(m, f, ev) : r->SetEnum(m, f, ev);
            break;
        }
        // The submessage belongs to m, so nothing has to be freed here, even when the nested Fill
        // throws.
        case FD::CPPTYPE_MESSAGE: {
            if (lua_type(L, idx) != LUA_TTABLE)
                Bad(f, std::string("table expected, got ") + luaL_typename(L, idx));
            gp::Message* sub = add ? r->AddMessage(m, f) : r->MutableMessage(m, f);
            Fill(L, sub, idx, depth + 1);
            break;
        }
    }
}

// Copies the table at idx into m, recursing through SetScalar for submessages. A key that names no
// field throws, so a misspelled field is not silently dropped. On normal return the Lua stack is
// as it was on entry.
void Fill(lua_State* L, gp::Message* m, int idx, int depth) {
    if (depth > kMaxDepth)
        throw std::runtime_error("pb.encode: nesting deeper than " + std::to_string(kMaxDepth));
    // One level holds at most four values at a time: the field key, its value, and a key and value
    // of a map. Deeper levels make their own reservation.
    if (!lua_checkstack(L, 6)) throw std::runtime_error("pb.encode: Lua stack overflow");
    // A relative index such as -1 would point at the wrong slot as soon as the nil below is
    // pushed.
    idx = lua_absindex(L, idx);
    const gp::Descriptor* d = m->GetDescriptor();
    lua_pushnil(L);
    while (lua_next(L, idx)) {
        // The key must really be a string before it is read as one, because converting a numeric
        // key in place would break lua_next.
        if (lua_type(L, -2) != LUA_TSTRING)
            throw std::runtime_error("pb.encode: '" + d->full_name() + "' takes field names as keys, got a " +
                                     luaL_typename(L, -2) + " key");
        std::string key(LuaDetail::ToStringView(L, -2));
        const gp::FieldDescriptor* f = d->FindFieldByName(key);
        if (!f) throw std::runtime_error("pb.encode: '" + d->full_name() + "' has no field '" + key + "'");
        int v = lua_gettop(L);
        // Maps must be tested before repeated fields, since a map field is also repeated:
        // reflection shows it as a list of entry messages, each with a key and a value.
        if (f->is_map()) {
            if (lua_type(L, v) != LUA_TTABLE)
                Bad(f, std::string("table expected, got ") + luaL_typename(L, v));
            const gp::FieldDescriptor* kf = f->message_type()->map_key();
            const gp::FieldDescriptor* vf = f->message_type()->map_value();
            lua_pushnil(L);
            while (lua_next(L, v)) {
                gp::Message* entry = m->GetReflection()->AddMessage(m, f);
                // The key lies at -2 and the value at -1. A message as map value ends up two
                // levels below m: depth + 1 here and one more in SetScalar. PushMessage counts the
                // same way.
                SetScalar(L, entry, kf, -2, false, depth + 1);
                SetScalar(L, entry, vf, -1, false, depth + 1);
                lua_pop(L, 1);
            }
        } else if (f->is_repeated()) {
            if (lua_type(L, v) != LUA_TTABLE)
                Bad(f, std::string("list expected, got ") + luaL_typename(L, v));
            // Only items 1..n are read, so {5, 6, x = 7} encodes two items and x is ignored. A nil
            // inside that range throws as a wrong type.
            lua_Unsigned n = lua_rawlen(L, v);
            for (lua_Unsigned i = 1; i <= n; ++i) {
                lua_rawgeti(L, v, static_cast<lua_Integer>(i));
                SetScalar(L, m, f, -1, true, depth);
                lua_pop(L, 1);
            }
        } else {
            SetScalar(L, m, f, v, false, depth);
        }
        // Drops the value and leaves the key on top, as the next lua_next call needs it.
        lua_settop(L, v - 1);
    }
}

// ---- decode ----

// Per-type metatable whose __index holds the defaults; cached in the state's uservalue table.
void PushMetatable(lua_State* L, const gp::Descriptor* d) {
    lua_getiuservalue(L, lua_upvalueindex(1), 1);
    if (lua_rawgetp(L, -1, d) == LUA_TTABLE) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    lua_createtable(L, 0, 2);
    lua_createtable(L, 0, d->field_count());
    for (int i = 0; i < d->field_count(); ++i) {
        const gp::FieldDescriptor* f = d->field(i);
        using FD = gp::FieldDescriptor;
        // True for maps as well, so an absent map also reads as the shared empty list and scripts
        // can loop over it without a nil test.
        if (f->is_repeated()) {
            lua_getiuservalue(L, lua_upvalueindex(1), 1);
            lua_getfield(L, -1, "emptylist");
            lua_remove(L, -2);
        } else {
            switch (f->cpp_type()) {
                case FD::CPPTYPE_INT32:
                    lua_pushinteger(L, f->default_value_int32());
                    break;
                case FD::CPPTYPE_UINT32:
                    lua_pushinteger(L, f->default_value_uint32());
                    break;
                case FD::CPPTYPE_INT64:
                    lua_pushinteger(L, f->default_value_int64());
                    break;
                case FD::CPPTYPE_UINT64:
                    // Same bit pattern as in encode: a default of 2^64 - 1 reads as -1.
                    lua_pushinteger(L, static_cast<lua_Integer>(f->default_value_uint64()));
                    break;
                case FD::CPPTYPE_FLOAT:
                    lua_pushnumber(L, f->default_value_float());
                    break;
                case FD::CPPTYPE_DOUBLE:
                    lua_pushnumber(L, f->default_value_double());
                    break;
                case FD::CPPTYPE_BOOL:
                    lua_pushboolean(L, f->default_value_bool());
                    break;
                case FD::CPPTYPE_STRING: {
                    const std::string& s = f->default_value_string();
                    lua_pushlstring(L, s.data(), s.size());
                    break;
                }
                // Pushed as a name, so that a defaulted enum compares equal to a decoded one.
                case FD::CPPTYPE_ENUM: {
                    const std::string& s = f->default_value_enum()->name();
                    lua_pushlstring(L, s.data(), s.size());
                    break;
                }
                // Nothing was pushed, so the continue has to skip the lua_setfield after the
                // switch.
                case FD::CPPTYPE_MESSAGE:
                    continue;  // absent message: nil
            }
        }
        lua_setfield(L, -2, f->name().c_str());
    }
    lua_setfield(L, -2, "__index");
    lua_pushstring(L, d->full_name().c_str());
    lua_setfield(L, -2, "__name");
    // One reference goes into the cache under the descriptor's address; the other stays on the
    // stack as the result once the uservalue table is removed.
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, d);
    lua_remove(L, -2);
}

void PushMessage(lua_State* L, const gp::Message& m, int depth);

// Pushes one value: element `index` of a repeated field when index is 0 or more, the singular
// field when it is -1. Calling it with -1 on a repeated field, or with an index on a singular one,
// breaks the rules of protobuf reflection.
void PushValue(lua_State* L, const gp::Message& m, const gp::FieldDescriptor* f, int index, int depth) {
    const gp::Reflection* r = m.GetReflection();
    using FD = gp::FieldDescriptor;
    bool rep = index >= 0;
    switch (f->cpp_type()) {
        case FD::CPPTYPE_INT32:
            lua_pushinteger(L, rep ? r->GetRepeatedInt32(m, f, index) : r->GetInt32(m, f));
            break;
        case FD::CPPTYPE_UINT32:
            lua_pushinteger(L, rep ? r->GetRepeatedUInt32(m, f, index) : r->GetUInt32(m, f));
            break;
        case FD::CPPTYPE_INT64:
            lua_pushinteger(L, rep ? r->GetRepeatedInt64(m, f, index) : r->GetInt64(m, f));
            break;
        case FD::CPPTYPE_UINT64:
            lua_pushinteger(
                L, static_cast<lua_Integer>(rep ? r->GetRepeatedUInt64(m, f, index) : r->GetUInt64(m, f)));
            break;
        case FD::CPPTYPE_FLOAT:
            lua_pushnumber(L, rep ? r->GetRepeatedFloat(m, f, index) : r->GetFloat(m, f));
            break;
        case FD::CPPTYPE_DOUBLE:
            lua_pushnumber(L, rep ? r->GetRepeatedDouble(m, f, index) : r->GetDouble(m, f));
            break;
        case FD::CPPTYPE_BOOL:
            lua_pushboolean(L, rep ? r->GetRepeatedBool(m, f, index) : r->GetBool(m, f));
            break;
        case FD::CPPTYPE_STRING: {
            // Reflection may return a reference to this buffer instead of the message's own
            // string, so it has to live until the bytes are pushed. The explicit length keeps
            // embedded zero bytes.
            std::string scratch;
            const std::string& s = rep ? r->GetRepeatedStringReference(m, f, index, &scratch)
                                       : r->GetStringReference(m, f, &scratch);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case FD::CPPTYPE_ENUM: {
            const gp::EnumValueDescriptor* ev = rep ? r->GetRepeatedEnum(m, f, index) : r->GetEnum(m, f);
            lua_pushlstring(L, ev->name().data(), ev->name().size());
            break;
        }
        case FD::CPPTYPE_MESSAGE:
            PushMessage(L, rep ? r->GetRepeatedMessage(m, f, index) : r->GetMessage(m, f), depth + 1);
            break;
    }
}

// Leaves one new table on the stack. Only the fields listed as present become entries; the others
// are answered by the metatable's defaults, so pairs() does not show them.
void PushMessage(lua_State* L, const gp::Message& m, int depth) {
    if (depth > kMaxDepth || !lua_checkstack(L, 8)) throw std::runtime_error("pb.decode: nesting too deep");
    const gp::Reflection* r = m.GetReflection();
    std::vector<const gp::FieldDescriptor*> fields;
    r->ListFields(m, &fields);
    lua_createtable(L, 0, static_cast<int>(fields.size()));
    for (const gp::FieldDescriptor* f : fields) {
        if (f->is_map()) {
            int n = r->FieldSize(m, f);
            lua_createtable(L, 0, n);
            const gp::FieldDescriptor* kf = f->message_type()->map_key();
            const gp::FieldDescriptor* vf = f->message_type()->map_value();
            for (int i = 0; i < n; ++i) {
                const gp::Message& entry = r->GetRepeatedMessage(m, f, i);
                PushValue(L, entry, kf, -1, depth + 1);
                PushValue(L, entry, vf, -1, depth + 1);
                // Expects the key below the value, which fixes the order of the two PushValue
                // calls.
                lua_rawset(L, -3);
            }
        } else if (f->is_repeated()) {
            int n = r->FieldSize(m, f);
            lua_createtable(L, n, 0);
            for (int i = 0; i < n; ++i) {
                PushValue(L, m, f, i, depth);
                // Protobuf counts from 0 and Lua from 1, so element 0 becomes list[1].
                lua_rawseti(L, -2, i + 1);
            }
        } else {
            PushValue(L, m, f, -1, depth);
        }
        lua_setfield(L, -2, f->name().c_str());
    }
    PushMetatable(L, m.GetDescriptor());
    lua_setmetatable(L, -2);
}

// ---- module functions ----

int Load(lua_State* L) {
    return LuaDetail::Protect(L, [](lua_State* L) -> int {
        PbState* st = State(L);
        if (lua_type(L, 1) != LUA_TSTRING)
            throw std::runtime_error(std::string("pb.load: bytes expected, got ") + luaL_typename(L, 1));
        std::string_view bytes = LuaDetail::ToStringView(L, 1);
        auto fail = [L](const std::string& msg) {
            lua_pushboolean(L, 0);
            lua_pushlstring(L, msg.data(), msg.size());
            return 2;
        };
        gp::FileDescriptorSet set;
        if (!set.ParseFromArray(bytes.data(), static_cast<int>(bytes.size())))
            return fail("pb.load: not a serialized FileDescriptorSet");
        // Work goes on a copy and in local objects. Nothing in st changes until every return
        // through fail lies behind.
        std::vector<gp::FileDescriptorProto> files = st->files;
        std::vector<std::string> added;
        for (const gp::FileDescriptorProto& f : set.file()) {
            bool known = false;
            for (const gp::FileDescriptorProto& old : files) {
                // A file with a known name is skipped if its serialized form is identical and
                // rejected if not. As `files` grows during the outer loop, this also catches
                // repeats within the same set.
                if (old.name() != f.name()) continue;
                if (old.SerializeAsString() != f.SerializeAsString())
                    return fail("pb.load: '" + f.name() + "' is already loaded with a different content");
                known = true;
            }
            if (!known) {
                files.push_back(f);
                added.push_back(f.name());
            }
        }
        // With nothing new the pool stays, and with it the cached metatables.
        if (added.empty()) {
            lua_pushboolean(L, 1);
            return 1;
        }
        auto db = std::make_unique<gp::SimpleDescriptorDatabase>();
        for (const gp::FileDescriptorProto& f : files)
            if (!db->Add(f))
                return fail("pb.load: '" + f.name() + "' cannot be added (duplicate or invalid)");
        auto errors = std::make_unique<FirstError>();
        auto pool = std::make_unique<gp::DescriptorPool>(db.get(), errors.get());
        // The pool builds a file from the database when it is first asked for, so each new file is
        // requested here to bring out its errors now. Imports are found by name through the
        // database, so the order of files in the set does not matter.
        for (const std::string& name : added)
            if (!pool->FindFileByName(name))
                return fail("pb.load: " +
                            (errors->text.empty() ? "cannot build '" + name + "'" : errors->text));
        // The old factory and pool must go before db and errors are replaced, because the pool
        // still points at both.
        st->factory.reset();
        st->pool.reset();
        st->files = std::move(files);
        st->db = std::move(db);
        st->errors = std::move(errors);
        st->pool = std::move(pool);
        st->factory = std::make_unique<gp::DynamicMessageFactory>(st->pool.get());
        // Cached metatables are keyed by descriptors of the old pool: start afresh.
        lua_getiuservalue(L, lua_upvalueindex(1), 1);
        // The empty list moves into the new cache table, where PushMetatable looks it up. Tables
        // decoded earlier keep working: their metatables hold plain Lua values and no pointer into
        // the old pool.
        lua_getfield(L, -1, "emptylist");
        lua_createtable(L, 0, 4);
        lua_insert(L, -2);
        lua_setfield(L, -2, "emptylist");
        lua_setiuservalue(L, lua_upvalueindex(1), 1);
        lua_pop(L, 1);
        lua_pushboolean(L, 1);
        return 1;
    });
}

int Encode(lua_State* L) {
    return LuaDetail::Protect(L, [](lua_State* L) -> int {
        PbState* st = State(L);
        const gp::Descriptor* d = FindType(L, st, "encode");
        if (lua_type(L, 2) != LUA_TTABLE)
            throw std::runtime_error(std::string("pb.encode: table expected, got ") + luaL_typename(L, 2));
        // The message depends on the factory's prototype, so it must not outlive this call: a
        // later Load may replace the factory.
        std::unique_ptr<gp::Message> m(st->factory->GetPrototype(d)->New());
        Fill(L, m.get(), 2, 0);
        // Checked before serializing so that the error can name the missing required fields.
        if (!m->IsInitialized())
            throw std::runtime_error("pb.encode: '" + d->full_name() +
                                     "' misses required fields: " + m->InitializationErrorString());
        std::string out;
        if (!m->SerializeToString(&out))
            throw std::runtime_error("pb.encode: cannot serialize '" + d->full_name() + "'");
        lua_pushlstring(L, out.data(), out.size());
        return 1;
    });
}

// Returns the message as a table, or nil and a text when the bytes do not fit the type. An unknown
// type or an argument of the wrong kind throws instead.
int Decode(lua_State* L) {
    return LuaDetail::Protect(L, [](lua_State* L) -> int {
        PbState* st = State(L);
        const gp::Descriptor* d = FindType(L, st, "decode");
        if (lua_type(L, 2) != LUA_TSTRING)
            throw std::runtime_error(std::string("pb.decode: bytes expected, got ") + luaL_typename(L, 2));
        std::string_view bytes = LuaDetail::ToStringView(L, 2);
        std::unique_ptr<gp::Message> m(st->factory->GetPrototype(d)->New());
        std::string problem;
        // The parser takes an int length, so larger input is refused before the cast. The partial
        // parse accepts missing required fields, which lets the next test report them by name
        // rather than as malformed bytes.
        if (bytes.size() > static_cast<size_t>(INT32_MAX) ||
            !m->ParsePartialFromArray(bytes.data(), static_cast<int>(bytes.size())))
            problem = "pb.decode: malformed bytes for '" + d->full_name() + "'";
        else if (!m->IsInitialized())
            problem = "pb.decode: '" + d->full_name() +
                      "' misses required fields: " + m->InitializationErrorString();
        if (!problem.empty()) {
            lua_pushnil(L);
            lua_pushlstring(L, problem.data(), problem.size());
            return 2;
        }
        PushMessage(L, *m, 0);
        return 1;
    });
}

// Runs the destructor only; the memory itself belongs to Lua, which frees it afterwards.
int StateGc(lua_State* L) {
    static_cast<PbState*>(lua_touserdata(L, 1))->~PbState();
    return 0;
}

// One list stands in for every absent repeated field, so an item stored in it would show up in
// unrelated messages. While the list is empty, each ordinary assignment reaches this handler.
int EmptyListNewIndex(lua_State* L) {
    return luaL_error(L, "pb: an absent repeated field is read-only; assign a new table");
}

}  // namespace

namespace LuaPbModule {

// Leaves the module table on the stack. Every call creates its own PbState, so a schema loaded
// through one module table is unknown to another.
int Open(lua_State* L) {
    static const luaL_Reg funcs[] = {
        {"load", &Load}, {"encode", &Encode}, {"decode", &Decode}, {nullptr, nullptr}};
    lua_createtable(L, 0, 3);
    void* mem = lua_newuserdatauv(L, sizeof(PbState), 1);
    new (mem) PbState();
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &StateGc);
    // Must be set before the metatable is attached, because Lua marks an object for finalization
    // only if __gc is present at that moment.
    lua_setfield(L, -2, "__gc");
    lua_setmetatable(L, -2);
    // uservalue: the metatable cache plus the shared empty list
    lua_createtable(L, 0, 4);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &EmptyListNewIndex);
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    lua_setfield(L, -2, "emptylist");
    lua_setiuservalue(L, -2, 1);
    // Pops the userdata and makes it the shared upvalue of the three functions, which keeps the
    // PbState alive as long as any one of them is reachable.
    luaL_setfuncs(L, funcs, 1);
    return 1;
}

}  // namespace LuaPbModule
