// Shared hand-overs: weak boxes by default, strong boxes for classes that opt in, and shared
// objects read back from boxes (arguments, replacement results, overload dispatch).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua/LuaClass.h"
#include "lua/LuaPatch.h"

namespace {

// Opts in: a script's box keeps it alive. The marker is inherited by Ticket.
struct Handle {
    using LuaHeldStrongly = void;
    virtual ~Handle() = default;
    int value = 1;
};
// A second base in front, so the Handle part does not start at the object's address.
struct Padding {
    virtual ~Padding() = default;
    double pad[3] = {};
};
struct Ticket : Padding, Handle {
    std::string seat = "A1";
};
// No marker: held weakly.
struct Record : std::enable_shared_from_this<Record> {
    int id = 7;
};

struct Registry {
    enum Op { kMake };
    static inline LuaPatchTableOf s_patch{"Registry", "Make"};
    static std::shared_ptr<Handle> Make(int v) {
        if (s_patch.IsPatched(kMake)) [[unlikely]]
            return s_patch.Invoke<std::shared_ptr<Handle>>(kMake, v);
        auto h = std::make_shared<Handle>();
        h->value = v;
        return h;
    }
};

class LuaSharedObjects : public ::testing::Test {
protected:
    void SetUp() override {
        LuaClass<Handle>(env, "Handle").Field("value", &Handle::value);
        LuaClass<Ticket>(env, "Ticket").Base<Handle>().Field("seat", &Ticket::seat);
        LuaClass<Record>(env, "Record").Field("id", &Record::id);
        LuaClass<Registry>(env, "Registry").Static("Make", &Registry::Make);
        LuaBindFunction(env, "takeHandle", [this](std::shared_ptr<Handle> h) {
            taken = h;
            return h ? h->value : -1;
        });
        LuaBindFunction(env, "takeRecord", [this](const std::shared_ptr<Record>& r) {
            takenRecord = r;
            return r ? r->id : -1;
        });
        LuaBindFunction(env, "kind",
                        LuaOverloads([](std::shared_ptr<Ticket>) { return std::string("ticket"); },
                                     [](std::shared_ptr<Record>) { return std::string("record"); },
                                     [](Handle*) { return std::string("handle pointer"); }));
        env.DoString("function keep(x) kept = x end function give() return kept end");
    }
    void TearDown() override {
        if (env.L()) {
            EXPECT_EQ(lua_gettop(env.L()), 0);
        }
    }
    std::string Error(const char* chunk) {
        try {
            env.DoString(chunk);
        } catch (const LuaException& e) {
            return e.message();
        }
        return "no error";
    }
    LuaEnv env;
    std::shared_ptr<Handle> taken;
    std::shared_ptr<Record> takenRecord;
};

TEST_F(LuaSharedObjects, StrongBoxesKeepTheirObjectAndWeakBoxesDoNot) {
    std::weak_ptr<Handle> handle;
    std::weak_ptr<Record> record;
    {
        auto h = std::make_shared<Ticket>();
        auto r = std::make_shared<Record>();
        handle = h;
        record = r;
        env.GetGlobalFunction("keep").Call(std::shared_ptr<Handle>(h));
        env.DoString("function keep2(x) kept2 = x end");
        env.GetGlobalFunction("keep2").Call(r);
    }
    // The script is the only holder of the handle; the record had no other owner and went.
    ASSERT_FALSE(handle.expired());
    EXPECT_TRUE(record.expired());
    EXPECT_EQ(env.DoStringResult<int>("return kept.value"), 1);
    EXPECT_TRUE(env.DoStringResult<bool>("return kept2.id == nil"));
    EXPECT_NE(env.DoStringResult<std::string>("return tostring(kept2)").find("destroyed"), std::string::npos);
    env.DoString("kept = nil");
    env.FullGc();
    EXPECT_TRUE(handle.expired());  // collected with its last box
}

TEST_F(LuaSharedObjects, ReadingBackSharesOwnershipAcrossTheBaseChain) {
    auto t = std::make_shared<Ticket>();
    t->value = 42;
    env.GetGlobalFunction("keep").Call(t);  // boxed as Ticket
    EXPECT_EQ(env.DoStringResult<int>("return takeHandle(kept)"), 42);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken.get(), static_cast<Handle*>(t.get()));  // the Handle part, not the object's start
    EXPECT_EQ(taken.use_count(), t.use_count());            // one owner group
    // A replacement's answer and a function result read back the same way.
    EXPECT_EQ(env.GetGlobalFunction("give").Invoke<std::shared_ptr<Ticket>>(), t);
    EXPECT_EQ(env.GetGlobalFunction("give").Invoke<std::shared_ptr<Handle>>().get(),
              static_cast<Handle*>(t.get()));

    // Weak boxes read back while the object lives, and as null once it is gone.
    auto r = std::make_shared<Record>();
    env.GetGlobalFunction("keep").Call(r);
    EXPECT_EQ(env.DoStringResult<int>("return takeRecord(kept)"), 7);
    EXPECT_EQ(takenRecord, r);
    takenRecord.reset();
    r.reset();
    EXPECT_EQ(env.DoStringResult<int>("return takeRecord(kept)"), -1);
    EXPECT_EQ(takenRecord, nullptr);
    EXPECT_EQ(env.DoStringResult<int>("return takeRecord(nil)"), -1);
}

TEST_F(LuaSharedObjects, BoxesThatHoldNoSharedObjectAndOtherClassesAreClearErrors) {
    Handle plain;
    env.GetGlobalFunction("keep").Call(&plain);  // a raw pointer: no owner to share
    EXPECT_NE(
        Error("takeHandle(kept)")
            .find(
                "bad argument #1 to 'takeHandle' (Handle expected, got Handle not held by a shared handle)"),
        std::string::npos)
        << Error("takeHandle(kept)");
    auto r = std::make_shared<Record>();
    env.GetGlobalFunction("keep").Call(r);
    EXPECT_NE(Error("takeHandle(kept)").find("(Handle expected, got Record)"), std::string::npos);
    EXPECT_NE(Error("takeHandle({})").find("(Handle expected, got table)"), std::string::npos);
}

TEST_F(LuaSharedObjects, OverloadsDispatchOnTheBoxedClass) {
    auto t = std::make_shared<Ticket>();
    auto r = std::make_shared<Record>();
    Handle plain;
    env.DoString("function kinds(a, b, c) return kind(a) .. ',' .. kind(b) .. ',' .. kind(c) end");
    EXPECT_EQ(env.GetGlobalFunction("kinds").Invoke<std::string>(t, r, &plain),
              "ticket,record,handle pointer");
}

TEST_F(LuaSharedObjects, ARawPointerToASharedObjectIsBoxedAsShared) {
    auto r = std::make_shared<Record>();
    env.GetGlobalFunction("keep").Call(r.get());
    EXPECT_EQ(env.DoStringResult<int>("return takeRecord(kept)"), 7);
    EXPECT_EQ(takenRecord, r);
    takenRecord.reset();
    r.reset();
    EXPECT_TRUE(env.DoStringResult<bool>("return kept.id == nil"));  // no dangling box
    // An object no shared_ptr owns stays a plain box.
    Record unowned;
    env.GetGlobalFunction("keep").Call(&unowned);
    EXPECT_EQ(env.DoStringResult<int>("return kept.id"), 7);
}

TEST_F(LuaSharedObjects, ReplacementsAnswerSharedObjectsOrNil) {
    auto t = std::make_shared<Ticket>();
    t->value = 9;
    env.GetGlobalFunction("keep").Call(t);
    env.DoString(
        "require('patch').replace('Registry', 'Make', function(v) if v > 0 then return kept end end)");
    EXPECT_EQ(Registry::Make(1).get(), static_cast<Handle*>(t.get()));
    EXPECT_EQ(Registry::Make(0), nullptr);
    env.DoString("require('patch').replace('Registry', 'Make', function(v) return {} end)");
    EXPECT_THROW(Registry::Make(1), LuaException);
    // The replacement's handle, made by the built-in body before the patch, lives on in Lua only.
    env.DoString("require('patch').restore('Registry', 'Make') made = Registry.Make(5)");
    env.DoString("require('patch').replace('Registry', 'Make', function(v) return made end)");
    std::shared_ptr<Handle> h = Registry::Make(0);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->value, 5);
    env.Dispose();
    EXPECT_EQ(h->value, 5);  // the native holder keeps it past the environment
}

}  // namespace
