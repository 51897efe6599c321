// Native classes in scripts: methods, statics, fields, out-arguments, weak references,
// replacement slots.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "lua/LuaClass.h"
#include "lua/LuaPatch.h"

namespace Saroq {

// A small patchable class: every operation starts with its slot test.
class Counter {
public:
    // Multiplier that Add applies to its argument. Scripts write it directly as a field, so a
    // change takes effect on the next Add and leaves the total already gathered alone.
    int step = 1;
    std::string label = "c";

    // Returns the new running total, not the amount added: with step 3 and total 0, Add(2) returns
    // 6. A filled slot skips the body, so total then changes only if the replacement writes it.
    int Add(int n) {
        // Tested before any state is touched, so the body and the replacement cannot both count
        // the same call. Passing `this` first gives the replacement its self.
        if (s_patch.IsPatched(kAdd)) [[unlikely]]
            return s_patch.Invoke<int>(kAdd, this, n);
        total += n * step;
        return total;
    }
    // Out-argument: answers whether `n` divides evenly and hands back the quotient and remainder.
    bool Split(int n, int& quotient, int& remainder) const {
        if (s_patch.IsPatched(kSplit)) [[unlikely]] {
            bool ok = false;
            // The order in the tie fixes what each script result means: first ok, then quotient,
            // then remainder. A replacement returning `true, 7, n` for n = 9 yields true, 7 and 9.
            s_patch.Query(kSplit, std::tie(ok, quotient, remainder), this, n);
            return ok;
        }
        // Guards the division below. On this path quotient and remainder keep whatever the caller
        // had in them.
        if (n == 0) return false;
        quotient = total / n;
        remainder = total % n;
        return remainder == 0;
    }
    // A static has no object, so its replacement gets v as the first argument and no self.
    static std::string Describe(int v) {
        if (s_patch.IsPatched(kDescribe)) [[unlikely]]
            return s_patch.Invoke<std::string>(kDescribe, v);
        return "value " + std::to_string(v);
    }
    int Total() const { return total; }
    // Stores the value as given, without step and without a slot test, so assigning 40 from a
    // script makes the total exactly 40.
    void SetTotal(int v) { total = v; }
    // Constructing a Counter does not change this value. It is static, so it belongs to no single
    // environment or test.
    static inline int s_created = 0;

    // The enumerators pair by position with the operation names given to s_patch: kAdd with "Add",
    // kSplit with "Split", kDescribe with "Describe". Both lists have to be extended in the same
    // order, or a script would patch the wrong operation.
    enum Op { kAdd, kSplit, kDescribe };
    // The first string is the class name scripts hand to the patch module, the others are slot
    // names. The table is static, so one replacement applies to every Counter at once, derived
    // objects included.
    static inline LuaPatchTableOf s_patch{"Saroq.Counter", "Add", "Split", "Describe"};

private:
    int total = 0;
};

// Exists to exercise inherited members and pointer conversion between bound classes. limit is
// plain data that Add does not consult.
class LimitedCounter : public Counter {
public:
    int limit = 10;
};

}  // namespace Saroq

using Saroq::Counter;
using Saroq::LimitedCounter;

namespace {

// The names registered here are the ones scripts spell and error messages quote, so the expected
// texts in the tests depend on them.
void BindCounter(LuaEnv& env) {
    // Twice is a lambda whose first parameter stands for the object, so scripts call it like a
    // method. Make returns a unique_ptr, handing the new Counter over to the script side. total
    // goes through its getter and setter, while step and label are bound as raw members.
    LuaClass<Counter>(env, "Saroq.Counter")
        .Method("Add", &Counter::Add)
        .Method("Split", &Counter::Split)
        .Method("Twice", [](Counter& c, int n) { return c.Add(n) + c.Add(n); })
        .Static("Describe", &Counter::Describe)
        .Static("Make", []() { return std::make_unique<Counter>(); })
        .Field("step", &Counter::step)
        .Field("label", &Counter::label)
        .Property("total", &Counter::Total, &Counter::SetTotal)
        .StaticField("created", &Counter::s_created);
    // Naming the base is what lets scripts use step, Add and total on a LimitedCounter, and lets
    // its box be taken as a Counter pointer.
    LuaClass<LimitedCounter>(env, "Saroq.LimitedCounter")
        .Base<Counter>()
        .Field("limit", &LimitedCounter::limit);
}

// Each test gets its own environment with both classes bound, but Counter's slots and s_created
// are static and shared between tests. A test that fills slots has to see them cleared again
// before the next one runs.
class LuaBinding : public ::testing::Test {
protected:
    void SetUp() override { BindCounter(env); }
    void TearDown() override {
        // A test may dispose the environment itself, after which L() is null and there is no stack
        // to measure.
        if (env.L()) {
            EXPECT_EQ(lua_gettop(env.L()), 0);
        }
    }
    LuaEnv env;
};

TEST_F(LuaBinding, MethodsStaticsFieldsAndOutArguments) {
    Counter c;
    env.GetGlobalFunction("print");  // warm
    // step is written before Add runs, so the total is 2 * 3 = 6. A total of 2 would mean the
    // field write had missed the native object.
    env.DoString("function use(c) c.step = 3; c:Add(2); return c.total, c.step, c.label end");
    int total = 0, step = 0;
    std::string label;
    // The counter goes in by address, so the script's changes show up in this very object. The
    // three script results fill the tie from left to right.
    env.GetGlobalFunction("use").Query(std::tie(total, step, label), &c);
    EXPECT_EQ(total, 6);
    EXPECT_EQ(c.step, 3);
    EXPECT_EQ(label, "c");

    // Out-arguments come back after the main result and read no Lua argument.
    env.DoString("function split(c, n) return c:Split(n) end");
    bool ok = false;
    int q = 0, r = 0;
    // total is still 6, so dividing by 4 gives quotient 1 and remainder 2, and the non-zero
    // remainder makes the main result false. The script passes only n; q and r are filled purely
    // from results.
    env.GetGlobalFunction("split").Query(std::tie(ok, q, r), &c, 4);
    EXPECT_FALSE(ok);
    EXPECT_EQ(q, 1);
    EXPECT_EQ(r, 2);

    EXPECT_EQ(env.DoStringResult<std::string>("return Saroq.Counter.Describe(5)"), "value 5");
    // Set explicitly because the static may hold anything by now. The script then adds 1, and both
    // sides have to see 5.
    Counter::s_created = 4;
    EXPECT_EQ(env.DoStringResult<int>(
                  "Saroq.Counter.created = Saroq.Counter.created + 1 return Saroq.Counter.created"),
              5);
    EXPECT_EQ(Counter::s_created, 5);
    // Add(4) leaves the total at 4, then the two Adds inside Twice return 5 and 6, which sum to
    // 11.
    EXPECT_EQ(env.DoStringResult<int>("local c = Saroq.Counter.Make() c:Add(4) return c:Twice(1)"), 11);
    env.DoString("function settotal(c) c.total = 40 end");
    // The assignment runs SetTotal and replaces the 6 gathered earlier.
    env.GetGlobalFunction("settotal").Call(&c);
    EXPECT_EQ(c.Total(), 40);
}

TEST_F(LuaBinding, BadArgumentsAndUnknownFieldsAreClearErrors) {
    Counter c;
    env.DoString("function call(f) return pcall(f) end");
    struct Case {
        const char* chunk;
        const char* text;
    };
    // Argument numbers count self: in c:Add({}) the table is n, yet it is reported as #2 because c
    // is #1. Each text is only a part of the message, since a position may surround it.
    const Case cases[] = {
        {"local c = ... c:Add({})", "bad argument #2 to 'Saroq.Counter.Add' (integer expected, got table)"},
        {"Saroq.Counter.Add(nil, 1)", "'Saroq.Counter.Add' called on nil or a destroyed object"},
        {"Saroq.Counter.Add('x', 1)", "Saroq.Counter expected, got string"},
        {"local c = ... c.nosuch = 1", "Saroq.Counter has no field 'nosuch' to set"},
        {"local c = ... c:Nosuch()", "attempt to call a nil value (method 'Nosuch')"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chunk);
        lua_State* L = env.L();
        // Compiles the chunk without running it and leaves it on the stack as a function.
        // Arguments of a later call arrive in the chunk as `...`, which is how `local c = ...`
        // receives the counter.
        ASSERT_EQ(luaL_loadstring(L, k.chunk), LUA_OK);
        // The handle keeps its own reference to the function at index -1, so the pop that follows
        // does not lose it and the stack is level again before the call.
        LuaFunction f(L, -1, "case");
        lua_pop(L, 1);
        try {
            f.Call(&c);
            ADD_FAILURE() << "no error";
        } catch (const LuaException& e) {
            EXPECT_NE(e.message().find(k.text), std::string::npos) << e.message();
        }
    }
    // Still zero, so none of the rejected calls got as far as changing the object.
    EXPECT_EQ(c.Total(), 0);
}

TEST_F(LuaBinding, DestroyedObjectsReadAsNil) {
    auto c = std::make_shared<Counter>();
    env.DoString("function keep(c) kept = c end");
    // The script keeps a box in a global but no share of the object, so the reset below really
    // destroys the Counter while `kept` still exists.
    env.GetGlobalFunction("keep").Call(c);
    EXPECT_EQ(env.DoStringResult<int>("return kept.step"), 1);
    c.reset();
    // Reading a field of a dead box gives nil, whereas calling a method on it raises, as checked
    // below. Scripts can therefore probe a box before they use it.
    EXPECT_TRUE(env.DoStringResult<bool>("return kept.step == nil"));
    EXPECT_NE(env.DoStringResult<std::string>("return tostring(kept)").find("destroyed"), std::string::npos);
    try {
        env.DoString("kept:Add(1)");
        FAIL();
    } catch (const LuaException& e) {
        EXPECT_NE(e.message().find("called on nil or a destroyed object"), std::string::npos) << e.message();
    }
    env.DoString("function give() return kept end");
    // A dead box converts to a null pointer rather than an error, so native code that takes an
    // object back from a script has to allow for null.
    EXPECT_EQ(env.GetGlobalFunction("give").Invoke<Counter*>(), nullptr);
}

TEST_F(LuaBinding, DerivedClassesReachBaseMembersAndConvertToBase) {
    LimitedCounter lc;
    env.DoString("function f(c) c.step = 2 c:Add(5) c.limit = 3 return c.total + c.limit end");
    // step 2 turns Add(5) into 10, and the limit of 3 makes 13. Only limit belongs to the derived
    // class; the rest is found through the base.
    EXPECT_EQ(env.GetGlobalFunction("f").Invoke<int>(&lc), 13);
    EXPECT_EQ(lc.limit, 3);
    env.DoString("function same(c) return c end");
    EXPECT_EQ(env.GetGlobalFunction("same").Invoke<Counter*>(&lc), static_cast<Counter*>(&lc));
    Counter plain;
    // The opposite direction is refused: a plain Counter is no LimitedCounter, and the conversion
    // throws instead of handing back a pointer to the wrong type.
    EXPECT_THROW(env.GetGlobalFunction("same").Invoke<LimitedCounter*>(&plain), LuaException);
    // Two boxes of one object compare equal.
    env.DoString("function eq(a, b) return a == b end");
    EXPECT_TRUE(env.GetGlobalFunction("eq").Invoke<bool>(&lc, &lc));
    // Both boxes satisfy Counter, so equality has to depend on the object and not on its class.
    EXPECT_FALSE(env.GetGlobalFunction("eq").Invoke<bool>(&lc, &plain));
}

TEST_F(LuaBinding, ReplacementSlotsRunInsteadOfTheBody) {
    Counter c;
    // Leaves total at 2, which the replacement reads through self: 2 * 100 + 3 = 203 for the next
    // Add(3).
    EXPECT_EQ(c.Add(2), 2);
    env.DoString(R"(
        local patch = require('patch')
        patch.replace('Saroq.Counter', 'Add', function(self, n) return self.total * 100 + n end)
        patch.replace('Saroq.Counter', 'Describe', function(v) return 'patched ' .. v end)
        patch.replace('Saroq.Counter', 'Split', function(self, n) return true, 7, n end)
    )");
    EXPECT_EQ(c.Add(3), 203);
    EXPECT_EQ(c.Total(), 2);  // the body did not run
    EXPECT_EQ(Counter::Describe(4), "patched 4");
    int q = 0, r = 0;
    EXPECT_TRUE(c.Split(9, q, r));
    EXPECT_EQ(q, 7);
    EXPECT_EQ(r, 9);
    // Script calls through the binding reach the replacement too.
    EXPECT_EQ(env.DoStringResult<std::string>("return Saroq.Counter.Describe(1)"), "patched 1");

    env.DoString("require('patch').restore('Saroq.Counter', 'Add')");
    // The body is back and continues from the untouched total: 2 + 3 = 5.
    EXPECT_EQ(c.Add(3), 5);

    // A replacement's error and a wrong result type propagate into the native caller.
    env.DoString("require('patch').replace('Saroq.Counter', 'Add', function() error('patched failure') end)");
    EXPECT_THROW(c.Add(1), LuaException);
    env.DoString("require('patch').replace('Saroq.Counter', 'Add', function() return {} end)");
    // The replacement itself succeeds here; the throw comes from converting its table to the int
    // that Add must return.
    EXPECT_THROW(c.Add(1), LuaException);
    // A replacement that restores its own slot finishes safely.
    env.DoString(R"(require('patch').replace('Saroq.Counter', 'Add', function(self, n)
        require('patch').restore('Saroq.Counter', 'Add') return -n end))");
    // The slot is emptied while its own replacement is still running, so that function must stay
    // alive until it has returned -8.
    EXPECT_EQ(c.Add(8), -8);
    EXPECT_FALSE(Counter::s_patch.IsPatched(Counter::kAdd));
    // total was still 5, since neither the failing replacements nor the self-restoring one wrote
    // to it.
    EXPECT_EQ(c.Add(1), 6);

    // Describe and Split are still replaced at this point. The slots outlive the environment, so
    // one left filled would send the next native call into a closed Lua state.
    env.Dispose();
    EXPECT_FALSE(Counter::s_patch.IsPatched(Counter::kDescribe));  // disposal clears every slot
    EXPECT_EQ(Counter::Describe(4), "value 4");
}

TEST_F(LuaBinding, HotfixScriptFillsAndClearsSlots) {
    std::ifstream in(std::string(GC_FIXTURES_DIR) + "/lua/hotfix_counter.lua");
    std::stringstream ss;
    ss << in.rdbuf();
    // Running the script only defines HotfixMain. The slots stay empty until Start, as the first
    // Add shows.
    env.DoString(ss.str(), "hotfix_counter.lua");
    Counter c;
    EXPECT_EQ(c.Add(-5), -5);  // the built-in body
    env.DoString("HotfixMain.Start()");
    EXPECT_EQ(c.Add(-5), -5);  // refused by the replacement: total unchanged
    // The replacement still counts positive input: -5 + 2 = -3.
    EXPECT_EQ(c.Add(2), -3);
    EXPECT_EQ(Counter::Describe(7), "patched 7");
    env.DoString("HotfixMain.Stop()");
    // Negative input is accepted again after Stop, and the total gathered while patched is kept:
    // -3 - 1 = -4.
    EXPECT_EQ(c.Add(-1), -4);
    EXPECT_EQ(Counter::Describe(7), "value 7");
}

TEST_F(LuaBinding, PatchModuleRejectsUnknownNames) {
    // Each `replace` breaks one argument: an unknown class, an unknown slot, then a value that is
    // not a function. The last chunk gives `restore` numbers where names belong.
    const char* chunks[] = {
        "require('patch').replace('Nope', 'Add', print)",
        "require('patch').replace('Saroq.Counter', 'Nope', print)",
        "require('patch').replace('Saroq.Counter', 'Add', 3)",
        "require('patch').restore(1, 2)",
    };
    for (const char* chunk : chunks) {
        SCOPED_TRACE(chunk);
        EXPECT_THROW(env.DoString(chunk), LuaException);
    }
    // The chunk that passes 3 names a real slot, so this also shows that a refused replacement
    // does not leave the slot marked as filled.
    EXPECT_FALSE(Counter::s_patch.IsPatched(Counter::kAdd));
}

TEST_F(LuaBinding, NativeCallbacksFromScripts) {
    // A script callable handed to a native operation, and its error reaching that operation.
    int seen = 0;
    std::string caught;
    // The lambda refers to seen and caught, which are locals, while env is a fixture member and
    // outlives them. Scripts may therefore call Saroq.Run only within this test's body.
    LuaBindFunction(env, "Saroq.Run", [&](std::function<int(int)> cb) {
        try {
            seen = cb(20);
        } catch (const LuaException& e) {
            caught = e.message();
        }
    });
    env.DoString("Saroq.Run(function(x) return x + 1 end)");
    EXPECT_EQ(seen, 21);
    // DoString returns normally, because the handler inside Saroq.Run has already taken the
    // exception.
    env.DoString("Saroq.Run(function(x) error('inner') end)");
    EXPECT_NE(caught.find("inner"), std::string::npos);
    // Uncaught in native code, the error becomes a Lua error of the outer script again.
    LuaBindFunction(env, "Saroq.RunRaw", [](std::function<void()> cb) { cb(); });
    // The extra parentheses cut pcall's results down to the first, the success flag, which is
    // false after an error.
    EXPECT_FALSE(env.DoStringResult<bool>("return (pcall(Saroq.RunRaw, function() error('deep') end))"));
    EXPECT_NE(
        env.DoStringResult<std::string>("return select(2, pcall(Saroq.RunRaw, function() error('deep') end))")
            .find("deep"),
        std::string::npos);
    // A plain C++ exception of a bound function is a Lua error with a position.
    LuaBindFunction(env, "Saroq.Throw", []() -> int { throw std::runtime_error("native failure"); });
    // Compared for equality, so the error value pcall hands back is the exception's own text with
    // nothing added around it.
    EXPECT_EQ(env.DoStringResult<std::string>("return select(2, pcall(Saroq.Throw))"), "native failure");
}

}  // namespace

namespace {

class Probe : public Object {
public:
    using Object::Object;
    Vector3 pos{1, 2, 3};
    Vector3 Moved(const Vector3& d) const { return pos + d; }
    // Hands back the corners of a box reaching 1 to each side of pos: (5, 6, 7) gives (4, 5, 6)
    // and (6, 7, 8). With a void main result, the two out-arguments become the script's first and
    // second results.
    void Bounds(Vector3& lo, Vector3& hi) const {
        lo = pos - Vector3(1, 1, 1);
        hi = pos + Vector3(1, 1, 1);
    }
};

TEST(LuaEngineBinding, EngineObjectsAreHeldWeaklyAndVectorsAreTables) {
    LuaEnv env;
    LuaClass<Probe>(env, "Probe")
        .Field("pos", &Probe::pos)
        .Method("Moved", &Probe::Moved)
        .Method("Bounds", &Probe::Bounds);
    // Created with a plain new and ended by destroyImmediate below; the script's `kept` does not
    // keep it alive.
    auto* p = new Probe("probe");
    // Moved returns a new vector and leaves pos alone, so p.pos.z is still 3 afterwards. Only x of
    // the sum is read: 1 + 1 = 2.
    env.DoString("function keep(p) kept = p return p:Moved({x = 1}).x, p.pos.z end");
    float x = 0, z = 0;
    env.GetGlobalFunction("keep").Query(std::tie(x, z), p);
    EXPECT_FLOAT_EQ(x, 2.0f);
    EXPECT_FLOAT_EQ(z, 3.0f);
    env.DoString("kept.pos = {x = 5, y = 6, z = 7}");
    EXPECT_FLOAT_EQ(p->pos.y, 6.0f);
    // pos is now (5, 6, 7), so lo.x is 5 - 1 and hi.z is 7 + 1. Lua prints float values with a
    // trailing .0, hence the exact text.
    EXPECT_EQ(env.DoStringResult<std::string>("local lo, hi = kept:Bounds() return lo.x .. ',' .. hi.z"),
              "4.0,8.0");
    // `kept` still refers to the object here, so the read and the call that follow go through a
    // box whose object is gone.
    Object::destroyImmediate(p);
    EXPECT_TRUE(env.DoStringResult<bool>("return kept.pos == nil"));
    EXPECT_THROW(env.DoString("kept:Moved({})"), LuaException);
}

}  // namespace

namespace {

// Each overload starts its answer with a different word, so the result tells which candidate was
// chosen.
struct Shape {
    std::string Scale(int n) { return "int " + std::to_string(n); }
    std::string Scale(const std::string& s) { return "text " + s; }
    std::string Scale(float x, float y) { return "pair " + std::to_string(static_cast<int>(x + y)); }
};

TEST(LuaOverloadsTest, OneDispatcherPicksTheFittingCandidate) {
    LuaEnv env;
    // &Shape::Scale alone names three functions, so each cast selects one by its exact signature.
    // A new overload needs its own cast here to be reachable from scripts.
    LuaClass<Shape>(env, "Shape")
        .Method("Scale", LuaOverloads(static_cast<std::string (Shape::*)(int)>(&Shape::Scale),
                                      static_cast<std::string (Shape::*)(const std::string&)>(&Shape::Scale),
                                      static_cast<std::string (Shape::*)(float, float)>(&Shape::Scale)));
    Shape s;
    // 3 fits the int form, 'x' the text form, and two numbers can only fit the pair form, where
    // 1.5 + 2.5 becomes 4.
    env.DoString("function run(s) return s:Scale(3) .. '|' .. s:Scale('x') .. '|' .. s:Scale(1.5, 2.5) end");
    EXPECT_EQ(env.GetGlobalFunction("run").Invoke<std::string>(&s), "int 3|text x|pair 4");
    env.DoString("function bad(s) return s:Scale({}) end");
    try {
        env.GetGlobalFunction("bad").Call(&s);
        FAIL();
    } catch (const LuaException& e) {
        // The count includes self: the object and the empty table make 2.
        EXPECT_NE(e.message().find("no overload of 'Shape.Scale' takes these 2 argument(s)"),
                  std::string::npos)
            << e.message();
    }
}

}  // namespace

namespace {

// Must stay unregistered, because the test below depends on pushing a pointer to it failing.
struct NeverBound {};

TEST(LuaUnboundClassTest, PassingAnObjectOfAnUnboundClassIsAnErrorWithABalancedStack) {
    LuaEnv env;
    env.DoString("function f(...) return select('#', ...) end");
    LuaFunction f = env.GetGlobalFunction("f");
    NeverBound nb;
    // The 1 in front may already be on the stack when &nb is refused, so the failure has to take
    // back the earlier arguments too.
    EXPECT_THROW(f.Call(1, &nb), LuaException);
    EXPECT_THROW(f.Invoke<int>(std::string("a"), &nb), LuaException);
    f.PushParam(1);
    // A refused push abandons the whole incremental call, including the 1 pushed before it, which
    // is why the stack is empty on the next check.
    EXPECT_THROW(f.PushParam(&nb), LuaException);
    EXPECT_EQ(lua_gettop(env.L()), 0);
    f.PushParam(2);  // a fresh call
    f.Excute();
    EXPECT_EQ(f.Invoke<int>(1, 2, 3), 3);
    EXPECT_EQ(lua_gettop(env.L()), 0);
}

}  // namespace

namespace {

// Lua sees the values as integers: a script reads Blue as 2, and a native result of type Side is
// converted back from the number.
enum class Side : uint16_t { None = 0, Red = 1, Blue = 2 };
int g_level = 3;

TEST(LuaEnumTest, EnumerationsAndStaticPropertiesUnderANamespace) {
    LuaEnv env;
    LuaEnum<Side>(env, "Saroq.Side")
        .Value("None", Side::None)
        .Value("Red", Side::Red)
        .Value("Blue", Side::Blue);
    LuaBindFunction(env, "Saroq.Flip", [](Side s) { return s == Side::Red ? Side::Blue : Side::Red; });
    // level has a getter and a setter, both without an object. name has a getter only, so
    // assigning to it raises.
    LuaClass<Probe>(env, "Saroq.Probe")
        .StaticProperty(
            "level", [] { return g_level; }, [](int v) { g_level = v * 2; })
        .StaticProperty("name", [] { return std::string("probe"); });
    EXPECT_EQ(env.DoStringResult<int>("return Saroq.Side.Blue"), 2);
    EXPECT_TRUE(env.DoStringResult<bool>("return Saroq.Flip(Saroq.Side.Red) == Saroq.Side.Blue"));
    EXPECT_EQ(env.DoStringResult<Side>("return Saroq.Side.Red"), Side::Red);
    // The setter stores 5 * 2, so reading 10 rather than 5 proves that the write went through it
    // and not into the class table.
    EXPECT_EQ(env.DoStringResult<int>("Saroq.Probe.level = 5 return Saroq.Probe.level"), 10);
    EXPECT_THROW(env.DoString("Saroq.Probe.name = 'x'"), LuaException);  // read-only
    env.DoString("function Saroq.Probe.Helper() return 1 end");          // scripts may extend a class table
    EXPECT_EQ(env.DoStringResult<int>("return Saroq.Probe.Helper()"), 1);
}

}  // namespace
