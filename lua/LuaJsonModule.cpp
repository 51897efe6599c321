/*
 * Converts between JSON text and Lua values, with RapidJSON doing the parsing and writing.
 * Decoding runs in two passes: the parser's events pass through a depth check into a DOM, and the
 * DOM is then turned into Lua tables. Encoding walks the Lua value directly and feeds a compact or
 * pretty writer. The two directions share a pair of marker metatables kept in the Lua registry,
 * which record whether a table is an array or an object, and one nesting limit.
 */
#include "lua/LuaJsonModule.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "lua/LuaEnv.h"
#include "lua/LuaStack.h"

namespace {

// Counts open containers the same way in the parser, Builder and Encoder: 1000 nested arrays pass
// and the 1001st is refused.
constexpr int kMaxDepth = 1000;
// Registry keys (addresses) of the two kind marks.
char kArrayMark;
char kObjectMark;

void PushMark(lua_State* L, const char* key) {
    lua_rawgetp(L, LUA_REGISTRYINDEX, key);
}

// Leaves the stack as it was. Both marks are created together, so finding the array mark is enough
// to skip the work.
void EnsureMarks(lua_State* L) {
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kArrayMark) == LUA_TTABLE) {
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "array");
    lua_setfield(L, -2, "__jsontype");
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kArrayMark);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "object");
    lua_setfield(L, -2, "__jsontype");
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kObjectMark);
}

// Builds the Lua value of a parsed document. Working from the DOM lets every table be created
// at its final size (no rehash while filling), which is most of the decode cost.
struct Builder {
    lua_State* L;
    // Both marks are absolute stack indices, because the top moves as nested values are pushed.
    int arrayMark;
    int objectMark;

    // Returns false when the nesting is too deep or the Lua stack cannot grow.
    bool Push(const rapidjson::Value& v, int depth) {
        // On success exactly one value is added to the stack. On false, half-built tables and keys
        // stay there and the caller must clear them.
        switch (v.GetType()) {
            case rapidjson::kNullType:
                // A null light userdata stands for JSON null. Storing nil would drop the object
                // member or leave a hole in the array.
                lua_pushlightuserdata(L, nullptr);
                return true;
            case rapidjson::kFalseType:
                lua_pushboolean(L, 0);
                return true;
            case rapidjson::kTrueType:
                lua_pushboolean(L, 1);
                return true;
            case rapidjson::kStringType:
                lua_pushlstring(L, v.GetString(), v.GetStringLength());
                return true;
            case rapidjson::kNumberType:
                // The order matters: whatever fits a signed 64-bit integer stays an integer, and
                // only larger unsigned values become floats. So 9223372036854775807 is an integer
                // and 9223372036854775808 a float.
                if (v.IsInt64())
                    lua_pushinteger(L, v.GetInt64());
                else if (v.IsUint64())
                    lua_pushnumber(
                        L, static_cast<lua_Number>(v.GetUint64()));  // a decimal value, not a bit pattern
                else
                    lua_pushnumber(L, v.GetDouble());
                return true;
            case rapidjson::kArrayType: {
                // Scalars are pushed without a check of their own, so the room reserved here must
                // also cover the table's direct children.
                if (depth >= kMaxDepth || !lua_checkstack(L, 4)) return false;
                rapidjson::SizeType n = v.Size();
                lua_createtable(L, static_cast<int>(n), 0);
                lua_pushvalue(L, arrayMark);
                lua_setmetatable(L, -2);
                for (rapidjson::SizeType i = 0; i < n; ++i) {
                    if (!Push(v[i], depth + 1)) return false;
                    lua_rawseti(L, -2, static_cast<lua_Integer>(i) + 1);
                }
                return true;
            }
            case rapidjson::kObjectType: {
                if (depth >= kMaxDepth || !lua_checkstack(L, 4)) return false;
                lua_createtable(L, 0, static_cast<int>(v.MemberCount()));
                lua_pushvalue(L, objectMark);
                lua_setmetatable(L, -2);
                for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
                    lua_pushlstring(L, m->name.GetString(), m->name.GetStringLength());
                    if (!Push(m->value, depth + 1)) return false;
                    // Pops the key and value, leaving the table on top for the next member. A
                    // repeated name overwrites the earlier one: {"a":1,"a":2} gives a = 2.
                    lua_rawset(L, -3);
                }
                return true;
            }
        }
        return false;
    }
};

// Forwards the parser's events to the document, refusing nesting deeper than kMaxDepth so the
// (fast, recursive) parser never runs out of C stack on hostile input.
struct DepthLimit {
    rapidjson::Reader* reader;
    rapidjson::MemoryStream* in;
    bool tooDeep = false;

    struct Handler : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Handler> {
        rapidjson::Document* doc;
        DepthLimit* owner;
        int depth = 0;
        bool Null() { return doc->Null(); }
        bool Bool(bool b) { return doc->Bool(b); }
        bool Int(int i) { return doc->Int(i); }
        bool Uint(unsigned u) { return doc->Uint(u); }
        bool Int64(int64_t i) { return doc->Int64(i); }
        bool Uint64(uint64_t u) { return doc->Uint64(u); }
        bool Double(double d) { return doc->Double(d); }
        bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc->String(s, n, copy); }
        bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc->Key(s, n, copy); }
        bool Open() {
            // Refusing before the document sees the event stops the parse with a termination
            // error. The flag lets Decode tell this apart from a syntax error.
            if (++depth <= kMaxDepth) return true;
            owner->tooDeep = true;
            return false;
        }
        bool StartObject() { return Open() && doc->StartObject(); }
        bool StartArray() { return Open() && doc->StartArray(); }
        bool EndObject(rapidjson::SizeType n) {
            // Closing a container gives its level back, so the limit applies to nesting and not to
            // the total count: [[],[]] peaks at 2.
            --depth;
            return doc->EndObject(n);
        }
        bool EndArray(rapidjson::SizeType n) {
            --depth;
            return doc->EndArray(n);
        }
    };

    rapidjson::ParseResult result;
    // Called by Document::Populate, which takes over the finished root only when this returns
    // true. The parse result is kept in a member so that Decode can read the error code and offset
    // afterwards.
    bool operator()(rapidjson::Document& doc) {
        Handler h;
        h.doc = &doc;
        h.owner = this;
        result = reader->Parse(*in, h);
        return !result.IsError();
    }
};

// A wrong argument type throws, while text that does not parse, including empty text, returns nil
// and a message. Numbers are not coerced to strings.
int Decode(lua_State* L) {
    return LuaDetail::Protect(L, [](lua_State* L) -> int {
        if (lua_type(L, 1) != LUA_TSTRING)
            throw LuaConversionError(std::string("rapidjson.decode: string expected, got ") +
                                     luaL_typename(L, 1));
        size_t len = 0;
        const char* text = lua_tolstring(L, 1, &len);
        // Extra arguments are dropped so the marks land at indices 2 and 3, as passed to Builder.
        // The string stays at index 1, which keeps `text` valid during the parse.
        lua_settop(L, 1);
        std::string msg;
        {
            rapidjson::Document doc;
            rapidjson::Reader reader;
            rapidjson::MemoryStream in(text, len);
            DepthLimit parse{&reader, &in, false, {}};
            doc.Populate(parse);
            if (!parse.result.IsError()) {
                EnsureMarks(L);
                PushMark(L, &kArrayMark);
                PushMark(L, &kObjectMark);
                Builder b{L, 2, 3};
                // Only the top value is returned to Lua; the marks beneath it are discarded.
                if (b.Push(doc, 0)) return 1;
                msg = "nesting deeper than " + std::to_string(kMaxDepth) + " or out of Lua stack";
            } else if (parse.tooDeep) {
                msg = "nesting deeper than " + std::to_string(kMaxDepth) + " (at offset " +
                      std::to_string(parse.result.Offset()) + ")";
            } else {
                msg = std::string(rapidjson::GetParseError_En(parse.result.Code())) + " (at offset " +
                      std::to_string(parse.result.Offset()) + ")";
            }
        }
        // Removes the marks and anything a failed Builder::Push left behind.
        lua_settop(L, 1);
        lua_pushnil(L);
        lua_pushlstring(L, msg.data(), msg.size());
        return 2;
    });
}

enum class Kind { Array, Object, Guess };

// Recognises a mark by its "__jsontype" text and not by table identity, so another metatable with
// that field counts too. Raw access keeps metamethods from running. Any other value gives Guess.
Kind MarkOf(lua_State* L, int idx) {
    if (!lua_getmetatable(L, idx)) return Kind::Guess;
    lua_pushliteral(L, "__jsontype");
    lua_rawget(L, -2);
    Kind k = Kind::Guess;
    if (lua_type(L, -1) == LUA_TSTRING) {
        std::string_view s = LuaDetail::ToStringView(L, -1);
        if (s == "array") k = Kind::Array;
        if (s == "object") k = Kind::Object;
    }
    lua_pop(L, 2);
    return k;
}

template <class Writer>
class Encoder {
public:
    Encoder(lua_State* L, Writer& w) : L(L), w(w) {}

    // Leaves the stack balanced on normal return. `idx` may be relative, since Table makes it
    // absolute before pushing anything.
    void Value(int idx, int depth) {
        switch (lua_type(L, idx)) {
            case LUA_TNIL:
                w.Null();
                break;
            case LUA_TBOOLEAN:
                w.Bool(lua_toboolean(L, idx));
                break;
            case LUA_TNUMBER:
                // Keeps the number's subtype through a round trip: 3 is written as 3, and 3.0 as
                // 3.0, which decodes to a float again.
                if (lua_isinteger(L, idx)) {
                    w.Int64(lua_tointeger(L, idx));
                } else {
                    double d = lua_tonumber(L, idx);
                    // The writer would only return false for such a value, and its results are not
                    // checked here, so the error has to be raised before the call.
                    if (!std::isfinite(d))
                        throw std::runtime_error("rapidjson.encode: cannot encode NaN or infinity");
                    w.Double(d);
                }
                break;
            case LUA_TSTRING: {
                std::string_view s = LuaDetail::ToStringView(L, idx);
                w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
                break;
            }
            case LUA_TLIGHTUSERDATA:
                if (lua_touserdata(L, idx) == nullptr) {
                    w.Null();
                    break;
                }
                // A non-null light userdata falls through both cases, fails the table test and
                // ends in the error below.
                [[fallthrough]];
            case LUA_TTABLE:
                if (lua_type(L, idx) == LUA_TTABLE) {
                    Table(idx, depth);
                    break;
                }
                [[fallthrough]];
            default:
                throw std::runtime_error(std::string("rapidjson.encode: cannot encode a ") +
                                         luaL_typename(L, idx));
        }
    }

private:
    void Table(int idx, int depth) {
        // The pushes below would shift a relative index such as the -1 passed for nested values.
        idx = lua_absindex(L, idx);
        const void* self = lua_topointer(L, idx);
        // `path` holds only the tables still open above this one. A table used twice side by side
        // is therefore written twice, while one that contains itself is an error.
        for (const void* p : path)
            if (p == self) throw std::runtime_error("rapidjson.encode: table cycle detected");
        if (depth >= kMaxDepth) throw std::runtime_error("rapidjson.encode: nesting too deep");
        // One level needs at most three slots at once: the key, the value and the copy Key makes
        // of a numeric key.
        if (!lua_checkstack(L, 4)) throw std::runtime_error("rapidjson.encode: Lua stack overflow");
        path.push_back(self);
        Kind kind = MarkOf(L, idx);
        lua_Unsigned n = lua_rawlen(L, idx);
        // An unmarked empty table becomes {}, so a script that needs [] must mark it. A marked
        // array skips this test: holes within 1..n are written as null and other keys are left
        // out.
        if (kind == Kind::Guess) kind = IsSequence(idx, n) ? Kind::Array : Kind::Object;
        if (kind == Kind::Array) {
            w.StartArray();
            for (lua_Unsigned i = 1; i <= n; ++i) {
                lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
                Value(-1, depth + 1);
                lua_pop(L, 1);
            }
            w.EndArray();
        } else {
            w.StartObject();
            lua_pushnil(L);
            // Traversal order is unspecified, so member order in the text is too. Each round pops
            // the value but keeps the key, which lua_next needs to continue.
            while (lua_next(L, idx)) {
                Key(-2);
                Value(-1, depth + 1);
                lua_pop(L, 1);
            }
            w.EndObject();
        }
        path.pop_back();
    }

    // Non-empty, and the keys are exactly 1..n.
    bool IsSequence(int idx, lua_Unsigned n) {
        if (n == 0) return false;
        lua_Unsigned keys = 0;
        lua_pushnil(L);
        while (lua_next(L, idx)) {
            lua_pop(L, 1);
            if (!lua_isinteger(L, -1)) {
                // The key is still on the stack when the traversal is left early and must be
                // removed.
                lua_pop(L, 1);
                return false;
            }
            lua_Integer k = lua_tointeger(L, -1);
            if (k < 1 || static_cast<lua_Unsigned>(k) > n) {
                lua_pop(L, 1);
                return false;
            }
            ++keys;
        }
        // Keys are distinct and all lie in 1..n, so a count of n means none is missing. With n = 3
        // and keys 1 and 3, the count is 2 and the table is written as an object.
        return keys == n;
    }

    void Key(int idx) {
        int t = lua_type(L, idx);
        if (t == LUA_TSTRING) {
            std::string_view s = LuaDetail::ToStringView(L, idx);
            w.Key(s.data(), static_cast<rapidjson::SizeType>(s.size()));
        } else if (t == LUA_TNUMBER) {
            // Converted on a copy: changing the key in place would break the traversal.
            lua_pushvalue(L, idx);
            std::string_view s = LuaDetail::ToStringView(L, -1);
            w.Key(s.data(), static_cast<rapidjson::SizeType>(s.size()));
            // The text belongs to the copied value, so the copy is popped only after the writer
            // has taken the characters.
            lua_pop(L, 1);
        } else {
            throw std::runtime_error(
                std::string("rapidjson.encode: table key must be a string or a number, got ") +
                luaL_typename(L, idx));
        }
    }

    lua_State* L;
    Writer& w;
    std::vector<const void*> path;
};

int Encode(lua_State* L) {
    return LuaDetail::Protect(L, [](lua_State* L) -> int {
        bool pretty = false;
        if (lua_type(L, 2) == LUA_TTABLE) {
            LuaDetail::GetField(L, 2, "pretty");
            pretty = lua_toboolean(L, -1);
            lua_pop(L, 1);
        }
        // Also pads a missing argument with nil, so encode() without arguments yields "null".
        lua_settop(L, 1);
        rapidjson::StringBuffer buf;
        if (pretty) {
            rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
            Encoder<decltype(w)>(L, w).Value(1, 0);
        } else {
            rapidjson::Writer<rapidjson::StringBuffer> w(buf);
            Encoder<decltype(w)>(L, w).Value(1, 0);
        }
        lua_pushlstring(L, buf.GetString(), buf.GetSize());
        return 1;
    });
}

// Marks a given table in place, replacing any metatable it had, and returns that same table. None
// or nil produces a new marked table.
int Mark(lua_State* L, const char* key) {
    if (lua_isnoneornil(L, 1)) {
        lua_settop(L, 0);
        lua_newtable(L);
    } else if (lua_type(L, 1) != LUA_TTABLE) {
        return luaL_error(L, "table expected, got %s", luaL_typename(L, 1));
    }
    // With extra arguments gone, the table is on top again once lua_setmetatable pops the mark,
    // and is what gets returned.
    lua_settop(L, 1);
    EnsureMarks(L);
    PushMark(L, key);
    lua_setmetatable(L, 1);
    return 1;
}

int MarkArray(lua_State* L) {
    return Mark(L, &kArrayMark);
}
int MarkObject(lua_State* L) {
    return Mark(L, &kObjectMark);
}

}  // namespace

namespace LuaJsonModule {

int Open(lua_State* L) {
    static const luaL_Reg funcs[] = {{"encode", &Encode},
                                     {"decode", &Decode},
                                     {"array", &MarkArray},
                                     {"object", &MarkObject},
                                     {nullptr, nullptr}};
    EnsureMarks(L);
    luaL_newlib(L, funcs);
    // The same null pointer Decode produces, so a decoded null compares equal to rapidjson.null.
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, -2, "null");
    return 1;
}

}  // namespace LuaJsonModule
