/*
 * Compares three singleton bases and the type-name helper. SignleBase adds a one-time start-up and
 * message bindings on the MessageCenter hub, Singleton adds Init, updates and Dispose, and
 * TSingleton only creates and releases. Manager logs its life-cycle calls in g_calls, which the
 * tests compare with the expected order. The hub is shared by the whole process, so HubFixture
 * makes it anew before each test that uses it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SignleBase.h"
#include "core/Singleton.h"
#include "core/TSingleton.h"
#include "core/TypeName.h"
#include "net/MessageCenter.h"

namespace Saroq {
// Declares no name of its own, so its name has to come from the compiler, with "::" written as a
// dot.
struct NamedByCompiler {};
}  // namespace Saroq

namespace {

// Outlives each Manager, so calls can be compared across a destroy and a new creation.
std::vector<std::string> g_calls;

class Manager : public SignleBase<Manager> {
public:
    Manager() { g_calls.push_back("ctor"); }
    void Init() override { g_calls.push_back("Init"); }
    void OnStartUp() override { g_calls.push_back("OnStartUp"); }
    void addObsever() override {
        g_calls.push_back("addObsever");
        // Registers one message type as an int and one as an enumerator, with different index
        // arguments, to show that neither choice changes where the handlers end up.
        AddMsg(kTypeA, Callback_NetMessage_Handle(this, &Manager::OnA), 1, 0);
        AddMsg(Kind::B, Callback_NetMessage_Handle(this, &Manager::OnB), 0, 0);
        Bind();
    }
    void OnUpdate(float dt) override { g_calls.push_back("OnUpdate " + std::to_string(dt)); }
    void OnLateUpdate(float dt) override { g_calls.push_back("OnLateUpdate"); }
    void OnA(ByteStreamBuff*) { ++hitsA; }
    void OnB(ByteStreamBuff*) {}

    enum class Kind { B = 20 };
    static constexpr int kTypeA = 10;
    int hitsA = 0;
};

class HubFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager goes first because its Destroy takes bindings off the hub. The new hub then
        // needs processors 0 and 1 registered before a manager binds to them.
        if (Manager::HasInstance()) Manager::Instance()->Destroy();
        if (MessageCenter::HasInstance()) MessageCenter::Instance()->Destory();
        MessageCenter::Instance()->RegNetMessageProcesser(0);
        MessageCenter::Instance()->RegNetMessageProcesser(1);
        g_calls.clear();
    }
    static size_t Bound(int socket, int type) {
        return MessageCenter::Instance()->GetNetMessageHandlers(socket, type).size();
    }
};

TEST_F(HubFixture, SignleBaseStartsUpOnceAndAfreshAfterDestroy) {
    Manager* m = Manager::Instance();
    EXPECT_EQ(Manager::Instance(), m);
    m->StartUp();
    // The second call must do nothing: the list below holds each step once.
    m->StartUp();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ctor", "Init", "OnStartUp", "addObsever"}));
    m->Update(0.5f);
    m->LateUpdate(0.5f);
    EXPECT_EQ(g_calls.back(), "OnLateUpdate");

    m->Destroy();
    EXPECT_FALSE(Manager::HasInstance());
    EXPECT_EQ(Bound(0, Manager::kTypeA), 0u);  // Destroy unbinds
    g_calls.clear();
    Manager* fresh = Manager::Instance();
    // The start-up flag belongs to the instance, so a new manager has to be started again and
    // repeats the full sequence.
    EXPECT_FALSE(fresh->IsInitStartUp);
    fresh->StartUp();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ctor", "Init", "OnStartUp", "addObsever"}));
    EXPECT_EQ(Bound(1, Manager::kTypeA), 1u);
}

TEST_F(HubFixture, AddMsgBindsOnBothSocketsWhateverTheIndicesSay) {
    Manager* m = Manager::Instance();
    m->StartUp();
    for (int socket : {0, 1}) {
        EXPECT_EQ(Bound(socket, Manager::kTypeA), 1u) << socket;
        EXPECT_EQ(Bound(socket, 20), 1u) << socket;  // the enumeration form
    }
    const auto* entry = m->msgOperator.Find(Manager::kTypeA);
    ASSERT_NE(entry, nullptr);
    // Registered with the indices 1 and 0, yet stored as 0 and 1: the arguments have no effect on
    // the entry.
    EXPECT_EQ(entry->_processerindex, 0);
    EXPECT_EQ(entry->_processerindex2, 1);
    for (auto& h : MessageCenter::Instance()->GetNetMessageHandlers(1, Manager::kTypeA)) h(nullptr);
    // One hit, because only the handlers of socket 1 were called. OnA ignores its buffer, so null
    // will do here.
    EXPECT_EQ(m->hitsA, 1);
}

TEST_F(HubFixture, SecondHandlerForATypeFailsAndKeepsTheFirst) {
    Manager* m = Manager::Instance();
    m->StartUp();
    // One type holds one handler, even when the new one asks for other indices. The failed call
    // must leave the stored entry as it was.
    EXPECT_THROW(m->AddMsg(Manager::kTypeA, Callback_NetMessage_Handle(m, &Manager::OnB), 0, 1),
                 std::invalid_argument);
    EXPECT_TRUE(m->msgOperator.Find(Manager::kTypeA)->_handle ==
                Callback_NetMessage_Handle(m, &Manager::OnA));
}

TEST_F(HubFixture, ClearKeepsBindingsUnBindRemovesThem) {
    Manager* m = Manager::Instance();
    m->StartUp();
    // Clear empties only the manager's table. UnBind goes by that table, so after Clear it no
    // longer finds what to take off the hub. To remove both, UnBind has to come first.
    m->Clear();
    EXPECT_EQ(m->msgOperator.Count(), 0u);
    EXPECT_EQ(Bound(0, Manager::kTypeA), 1u);  // still on the hub
    m->UnBind();                               // the table is empty: nothing to take out
    EXPECT_EQ(Bound(0, Manager::kTypeA), 1u);

    m->Destroy();
    Manager* n = Manager::Instance();
    n->StartUp();
    n->UnBind();
    EXPECT_EQ(Bound(0, Manager::kTypeA), 1u);  // the first manager's stale binding remains
    EXPECT_EQ(n->msgOperator.Count(), 2u);     // UnBind leaves the table
    // Does what UnBind alone does not: it empties the table as well.
    n->removeObserver();
    EXPECT_EQ(n->msgOperator.Count(), 0u);
}

class Plain : public Singleton<Plain> {
public:
    void Init() override { ++inits; }
    void OnUpdate(float) override { ++updates; }
    void Dispose() override { ++*disposed; }
    int inits = 0;
    int updates = 0;
    // Static, so the count can still be read after Destory has removed the instance.
    static inline int disposedCount = 0;
    int* disposed = &disposedCount;
};

TEST(Singleton, CreatedOnceUpdatesAndDestoryDisposes) {
    Plain::CreateInstance();
    Plain* p = Plain::Instance();
    EXPECT_EQ(Plain::GetInstance(), p);
    Plain::CreateInstance();  // warns, changes nothing
    EXPECT_EQ(Plain::Instance(), p);
    // Still 1 after two CreateInstance calls and several lookups: Init belongs to creation, not to
    // access.
    EXPECT_EQ(p->inits, 1);
    p->Update(0.1f);
    EXPECT_EQ(p->updates, 1);
    p->Destory();
    EXPECT_EQ(Plain::disposedCount, 1);
    EXPECT_FALSE(Plain::HasInstance());
    EXPECT_EQ(Plain::Instance()->inits, 1);  // a fresh instance
    Plain::Instance()->Destory();
}

class Bare : public TSingleton<Bare> {
public:
    int n = 0;
};

TEST(TSingleton, LazyAndReleasable) {
    Bare* a = Bare::GetInstance();
    EXPECT_EQ(Bare::It(), a);
    EXPECT_EQ(Bare::GetInstanceAddress(), a);
    // Marks the object by value, since a new instance might be placed at the same address. Reading
    // 0 after the release proves that it is a new one; the old pointer must not be used from then
    // on.
    a->n = 5;
    Bare::ReleaseInstance();
    EXPECT_EQ(Bare::GetInstance()->n, 0);
    Bare::ReleaseInstance();
}

struct SelfNamed {
    // The struct itself is not in the Saroq namespace, so the expected "Saroq.SelfNamed" can come
    // only from this constant, which takes priority over the compiler's name.
    static constexpr std::string_view kFullTypeName = "Saroq.SelfNamed";
};

TEST(TypeName, FromTheClassOrTheCompiler) {
    EXPECT_EQ(TypeFullName<SelfNamed>(), "Saroq.SelfNamed");
    EXPECT_EQ(TypeShortName<SelfNamed>(), "SelfNamed");
    EXPECT_EQ(TypeFullName<Saroq::NamedByCompiler>(), "Saroq.NamedByCompiler");
    EXPECT_EQ(TypeShortName<Saroq::NamedByCompiler>(), "NamedByCompiler");
    EXPECT_EQ(TypeFullName<Plain>(), "Plain");  // anonymous namespace left out
}

}  // namespace
