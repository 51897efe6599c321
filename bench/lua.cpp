// Bridge costs against the raw Lua C API / bare library baselines, each pair in the same run:
//   Notify4_Bridge / Notify4_RawPcall             target <= 1.2x
//   ValuePush16_Bridge / ValuePush16_RawPushes    target <= 1.3x
//   Op_WithSlotCheck / Op_WithoutSlotCheck        target: no measurable difference
//   PbDecode_Module / PbDecode_ParsePlusHandTable target <= 1.5x
//   JsonDecode_Module / JsonDecode_RapidjsonDom   target <= 2x
// On a busy machine compare medians of interleaved runs:
//   bench_lua --benchmark_enable_random_interleaving=true --benchmark_repetitions=10
#include <benchmark/benchmark.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <rapidjson/document.h>

#include <string>

#include "core/LuaUnitPayload.h"
#include "lua/LuaFunction.h"
#include "lua/LuaModules.h"
#include "lua/LuaPatch.h"

namespace gp = google::protobuf;

namespace {

// The functions do next to nothing, so the time measured is that of crossing into Lua. notify has
// four fixed parameters, while value accepts and counts however many it gets.
const char* kSink =
    "sink = 0 function notify(a, b, c, d) sink = sink + 1 end "
    "function value(...) sink = sink + select('#', ...) end";

// f is declared after env and so is destroyed first, while the Lua state it came from still
// exists.
void Notify4_Bridge(benchmark::State& state) {
    LuaEnv env;
    env.DoString(kSink);
    LuaFunction f = env.GetGlobalFunction("notify");
    for (auto _ : state) f.Call(1, 2u, 3.5f, true);
}
BENCHMARK(Notify4_Bridge);

void Notify4_RawPcall(benchmark::State& state) {
    LuaEnv env;
    env.DoString(kSink);
    lua_State* L = env.L();
    lua_getglobal(L, "notify");
    // luaL_ref pops the function and returns an integer key. Fetching by that key in the loop
    // avoids looking the global up by name on each call.
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushinteger(L, 1);
        lua_pushinteger(L, 2);
        lua_pushnumber(L, 3.5f);
        lua_pushboolean(L, 1);
        // With no results asked for, a successful call leaves nothing on the stack. A failed one
        // leaves a single error value, which is popped so the stack does not grow from one
        // iteration to the next.
        if (lua_pcall(L, 4, 0, 0) != LUA_OK) lua_pop(L, 1);
    }
}
BENCHMARK(Notify4_RawPcall);

LuaUnitValues SampleUnit() {
    // The returned values hold a pointer to this map, so it is static; an ordinary local would be
    // gone by the time the caller used it.
    static const std::map<int32_t, float> attributes = {{1, 10.0f}, {2, 20.0f}};
    LuaUnitValues v;
    v.id = 9;
    v.name = "hero";
    v.attributes = &attributes;
    return v;
}

void ValuePush16_Bridge(benchmark::State& state) {
    LuaEnv env;
    env.DoString(kSink);
    LuaFunction f = env.GetGlobalFunction("value");
    LuaUnitValues v = SampleUnit();
    // Declared outside the loop so that their capacity is reused. The codes are assigned again in
    // each iteration, and the raw twin repeats that work to keep the pair comparable.
    std::vector<int32_t> codes, attrs;
    for (auto _ : state) {
        codes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        attrs.clear();
        LuaUnitPayload::PushValueChange(&f, v, codes, attrs);
    }
}
BENCHMARK(ValuePush16_Bridge);

// The baseline for the same change message: the unit's id, then each code followed by its values,
// written out by hand with no dispatch on the code.
void ValuePush16_RawPushes(benchmark::State& state) {
    LuaEnv env;
    env.DoString(kSink);
    lua_State* L = env.L();
    lua_getglobal(L, "value");
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    LuaUnitValues v = SampleUnit();
    std::vector<int32_t> codes;
    for (auto _ : state) {
        codes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};  // same per-iteration work
        benchmark::DoNotOptimize(codes.data());
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        // Taken after the function is pushed, so the top at the call minus this is the number of
        // arguments. It is computed because codes carry different numbers of values: three for
        // code 4, two for codes 5 and 8, none for code 7.
        int top = lua_gettop(L);
        lua_pushinteger(L, v.id);
        lua_pushinteger(L, 1), lua_pushlstring(L, v.name.data(), v.name.size());
        lua_pushinteger(L, 2), lua_pushinteger(L, v.profession);
        lua_pushinteger(L, 3), lua_pushinteger(L, v.appearance);
        lua_pushinteger(L, 4), lua_pushnumber(L, v.x), lua_pushnumber(L, v.y), lua_pushnumber(L, v.z);
        lua_pushinteger(L, 5), lua_pushnumber(L, v.dirX), lua_pushnumber(L, v.dirZ);
        lua_pushinteger(L, 6), lua_pushinteger(L, v.side);
        lua_pushinteger(L, 7);
        lua_pushinteger(L, 8), lua_pushnumber(L, v.width), lua_pushnumber(L, v.height);
        lua_pushinteger(L, 9), lua_pushboolean(L, v.inView);
        lua_pushinteger(L, 10), lua_pushinteger(L, v.monsterType);
        lua_pushinteger(L, 11), lua_pushinteger(L, v.heroLevel);
        lua_pushinteger(L, 12), lua_pushboolean(L, v.dead);
        lua_pushinteger(L, 13), lua_pushinteger(L, v.masterId);
        lua_pushinteger(L, 14), lua_pushinteger(L, v.propertyBits);
        lua_pushinteger(L, 15), lua_pushnumber(L, v.scale);
        lua_pushinteger(L, 16), lua_pushnumber(L, v.moveSpeed);
        if (lua_pcall(L, lua_gettop(L) - top, 0, 0) != LUA_OK) lua_pop(L, 1);
    }
}
BENCHMARK(ValuePush16_RawPushes);

// A patchable operation and its twin without the slot test.
LuaPatchTableOf g_patch{"Bench.Op", "Step"};
// Slot 0 is "Step", the first name given to g_patch. Neither twin may be inlined, so both pay for
// a real call and differ only in the slot test; nothing here installs a patch, so the arithmetic
// path is what gets timed.
[[gnu::noinline]] int StepWithSlot(int a) {
    if (g_patch.IsPatched(0)) [[unlikely]]
        return g_patch.Invoke<int>(0, a);
    return a * 3 + 1;
}
[[gnu::noinline]] int StepWithoutSlot(int a) {
    return a * 3 + 1;
}

void Op_WithSlotCheck(benchmark::State& state) {
    int v = 1;
    for (auto _ : state) {
        // Each result feeds the next call (1, 4, 13, 40), so the calls cannot be folded or
        // overlapped. The mask keeps the input at 65,535 or less, so a * 3 + 1 reaches at most
        // 196,606 and cannot overflow an int.
        v = StepWithSlot(v) & 0xFFFF;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(Op_WithSlotCheck);

void Op_WithoutSlotCheck(benchmark::State& state) {
    int v = 1;
    for (auto _ : state) {
        v = StepWithoutSlot(v) & 0xFFFF;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(Op_WithoutSlotCheck);

// ---- pb ----

gp::FileDescriptorSet BenchSchema() {
    // The schema is built in code, so no .proto file is needed and both pb benchmarks decode
    // against the same types.
    gp::FileDescriptorSet set;
    gp::FileDescriptorProto* f = set.add_file();
    f->set_name("bench.proto");
    f->set_package("bench");
    // The defaults describe an optional scalar. Only a message field passes a type name, and its
    // leading dot marks the name as fully qualified.
    auto field = [](gp::DescriptorProto* m, const char* name, int n, gp::FieldDescriptorProto::Type t,
                    gp::FieldDescriptorProto::Label l = gp::FieldDescriptorProto::LABEL_OPTIONAL,
                    const char* type = nullptr) {
        gp::FieldDescriptorProto* fd = m->add_field();
        fd->set_name(name);
        fd->set_number(n);
        fd->set_type(t);
        fd->set_label(l);
        if (type) fd->set_type_name(type);
    };
    using T = gp::FieldDescriptorProto;
    gp::DescriptorProto* vec = f->add_message_type();
    vec->set_name("Vec");
    field(vec, "x", 1, T::TYPE_FLOAT);
    field(vec, "z", 2, T::TYPE_FLOAT);
    gp::DescriptorProto* unit = f->add_message_type();
    unit->set_name("Unit");
    // A required field: parsing a message without it reports failure, so the fixture has to set
    // it.
    field(unit, "id", 1, T::TYPE_UINT32, T::LABEL_REQUIRED);
    field(unit, "name", 2, T::TYPE_STRING);
    field(unit, "level", 3, T::TYPE_INT32);
    field(unit, "exp", 4, T::TYPE_INT64);
    field(unit, "hp", 5, T::TYPE_DOUBLE);
    field(unit, "skills", 6, T::TYPE_INT32, T::LABEL_REPEATED);
    field(unit, "path", 7, T::TYPE_MESSAGE, T::LABEL_REPEATED, ".bench.Vec");
    field(unit, "title", 8, T::TYPE_STRING);
    return set;
}

// Holds the schema, its descriptors and one encoded Unit for both decoders. The member order
// matters: the factory is given the pool's address, so the pool must be built before it and
// destroyed after it.
struct PbFixture {
    gp::FileDescriptorSet set = BenchSchema();
    gp::DescriptorPool pool;
    gp::DynamicMessageFactory factory{&pool};
    const gp::Descriptor* unit = nullptr;
    std::string bytes;
    PbFixture() {
        // The pool has to build the file before a type can be found by name. The descriptors it
        // returns belong to the pool, so they are valid only as long as this fixture lives.
        pool.BuildFile(set.file(0));
        unit = pool.FindMessageTypeByName("bench.Unit");
        // There is no generated class for Unit, so the message comes from the factory's prototype
        // and is filled through reflection.
        std::unique_ptr<gp::Message> m(factory.GetPrototype(unit)->New());
        const gp::Reflection* r = m->GetReflection();
        r->SetUInt32(m.get(), unit->FindFieldByName("id"), 4242);
        r->SetString(m.get(), unit->FindFieldByName("name"), "a hero with a fairly long name");
        r->SetInt32(m.get(), unit->FindFieldByName("level"), 18);
        // Larger than 32 bits can hold, so the decoders must carry a true 64-bit value.
        r->SetInt64(m.get(), unit->FindFieldByName("exp"), 123456789012);
        r->SetDouble(m.get(), unit->FindFieldByName("hp"), 1234.5);
        r->SetString(m.get(), unit->FindFieldByName("title"), "champion of the northern lanes");
        // The values run from 1000 to 1703, each a two-byte varint. The field is not packed, so
        // each also has its own tag byte: 20 x 3 = 60 bytes.
        for (int i = 0; i < 20; ++i) r->AddInt32(m.get(), unit->FindFieldByName("skills"), 1000 + i * 37);
        for (int i = 0; i < 8; ++i) {
            // The new element belongs to the parent message and is freed with it.
            gp::Message* v = r->AddMessage(m.get(), unit->FindFieldByName("path"));
            v->GetReflection()->SetFloat(v, v->GetDescriptor()->FindFieldByName("x"), i * 1.5f);
            v->GetReflection()->SetFloat(v, v->GetDescriptor()->FindFieldByName("z"), i * -2.5f);
        }
        bytes = m->SerializeAsString();
    }
};

void PbDecode_Module(benchmark::State& state) {
    PbFixture fx;
    LuaEnv env;
    LuaRegisterBuiltinModules(env);
    lua_State* L = env.L();
    std::string schema = fx.set.SerializeAsString();
    // Pushed with an explicit length because serialized bytes may contain zeros. The script below
    // reads it as a global.
    lua_pushlstring(L, schema.data(), schema.size());
    lua_setglobal(L, "schema");
    env.DoString("pb = require('pb') assert(pb.load(schema)) decode = pb.decode");
    lua_getglobal(L, "decode");
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    // The encoded message becomes a Lua string once, before timing, so the loop does not measure
    // copying it into Lua.
    lua_pushlstring(L, fx.bytes.data(), fx.bytes.size());
    int data = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_pushliteral(L, "bench.Unit");
        lua_rawgeti(L, LUA_REGISTRYINDEX, data);
        lua_call(L, 2, 1);
        // Drops the decoded table, which becomes garbage; collecting such tables is part of the
        // loop's time, as it is in the hand-written twin.
        lua_pop(L, 1);
    }
    state.counters["bytes"] = static_cast<double>(fx.bytes.size());
}
BENCHMARK(PbDecode_Module);

// The baseline: protobuf parses the bytes, then code that knows the fields builds the table. The
// descriptors are looked up before the loop, so name searches are not timed.
void PbDecode_ParsePlusHandTable(benchmark::State& state) {
    PbFixture fx;
    LuaEnv env;
    lua_State* L = env.L();
    const gp::Descriptor* d = fx.unit;
    const gp::FieldDescriptor *id = d->FindFieldByName("id"), *name = d->FindFieldByName("name"),
                              *level = d->FindFieldByName("level"), *exp = d->FindFieldByName("exp"),
                              *hp = d->FindFieldByName("hp"), *skills = d->FindFieldByName("skills"),
                              *path = d->FindFieldByName("path"), *title = d->FindFieldByName("title");
    const gp::Descriptor* vd = fx.pool.FindMessageTypeByName("bench.Vec");
    const gp::FieldDescriptor *vx = vd->FindFieldByName("x"), *vz = vd->FindFieldByName("z");
    const gp::Message* proto = fx.factory.GetPrototype(d);
    for (auto _ : state) {
        std::unique_ptr<gp::Message> m(proto->New());
        if (!m->ParseFromArray(fx.bytes.data(), static_cast<int>(fx.bytes.size())))
            state.SkipWithError("parse");
        const gp::Reflection* r = m->GetReflection();
        // Room for the eight named fields up front, so the table does not rehash as it fills. The
        // lists below are sized from their element counts for the same reason.
        lua_createtable(L, 0, 8);
        lua_pushinteger(L, r->GetUInt32(*m, id)), lua_setfield(L, -2, "id");
        // GetStringReference returns the stored string where it can and falls back on this buffer.
        // Name and title may share it because the name is copied into Lua before the title is
        // fetched.
        std::string scratch;
        const std::string& n = r->GetStringReference(*m, name, &scratch);
        lua_pushlstring(L, n.data(), n.size()), lua_setfield(L, -2, "name");
        lua_pushinteger(L, r->GetInt32(*m, level)), lua_setfield(L, -2, "level");
        lua_pushinteger(L, r->GetInt64(*m, exp)), lua_setfield(L, -2, "exp");
        lua_pushnumber(L, r->GetDouble(*m, hp)), lua_setfield(L, -2, "hp");
        const std::string& t = r->GetStringReference(*m, title, &scratch);
        lua_pushlstring(L, t.data(), t.size()), lua_setfield(L, -2, "title");
        int ns = r->FieldSize(*m, skills);
        lua_createtable(L, ns, 0);
        // Lua lists start at 1, hence i + 1. The pushed value is on top, which puts the list at
        // -2.
        for (int i = 0; i < ns; ++i)
            lua_pushinteger(L, r->GetRepeatedInt32(*m, skills, i)), lua_rawseti(L, -2, i + 1);
        lua_setfield(L, -2, "skills");
        int np = r->FieldSize(*m, path);
        lua_createtable(L, np, 0);
        for (int i = 0; i < np; ++i) {
            const gp::Message& v = r->GetRepeatedMessage(*m, path, i);
            const gp::Reflection* vr = v.GetReflection();
            lua_createtable(L, 0, 2);
            lua_pushnumber(L, vr->GetFloat(v, vx)), lua_setfield(L, -2, "x");
            lua_pushnumber(L, vr->GetFloat(v, vz)), lua_setfield(L, -2, "z");
            // Stores the finished point in the path list and pops it, so the list is on top again
            // for the next one.
            lua_rawseti(L, -2, i + 1);
        }
        lua_setfield(L, -2, "path");
        // Removes the finished unit table, leaving the stack as the iteration found it.
        lua_pop(L, 1);
    }
}
BENCHMARK(PbDecode_ParsePlusHandTable);

// ---- rapidjson ----

std::string MegabyteJson() {
    std::string s = "[";
    int i = 0;
    // Elements are added until the text reaches 1,048,576 bytes, so it ends slightly above that.
    // They mix numbers, strings, a boolean, nested arrays and null; element 2 has the position
    // 2.5, 2.25, -3.75 and hp 6.
    while (s.size() < (1 << 20)) {
        if (i) s += ',';
        std::string n = std::to_string(i);
        s += "{\"id\":" + n + ",\"name\":\"unit_" + n + "\",\"pos\":[" + n +
             ".5,2.25,-3.75],\"alive\":true," +
             "\"tags\":[\"red\",\"blue\"],\"hp\":" + std::to_string(i * 3) + ",\"owner\":null}";
        ++i;
    }
    return s + "]";
}

void JsonDecode_Module(benchmark::State& state) {
    std::string text = MegabyteJson();
    LuaEnv env;
    LuaRegisterBuiltinModules(env);
    lua_State* L = env.L();
    env.DoString("decode = require('rapidjson').decode");
    lua_getglobal(L, "decode");
    int fn = luaL_ref(L, LUA_REGISTRYINDEX);
    // The text is made a Lua string once, so the loop times decoding and not the copy of a
    // megabyte.
    lua_pushlstring(L, text.data(), text.size());
    int data = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
        lua_rawgeti(L, LUA_REGISTRYINDEX, data);
        lua_call(L, 1, 1);
        lua_pop(L, 1);
    }
    // Total bytes over all iterations, so the report shows throughput that can be set beside the
    // plain library's.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(JsonDecode_Module)->Unit(benchmark::kMillisecond);

void JsonDecode_RapidjsonDom(benchmark::State& state) {
    std::string text = MegabyteJson();
    for (auto _ : state) {
        // A new document in each iteration puts allocating and freeing the tree inside the
        // measured time. No Lua values are made here, so the module's extra time includes building
        // its result in Lua.
        rapidjson::Document d;
        // This form of Parse leaves the source text untouched, so the same string serves each
        // iteration.
        d.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(d.IsArray());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(JsonDecode_RapidjsonDom)->Unit(benchmark::kMillisecond);

}  // namespace
