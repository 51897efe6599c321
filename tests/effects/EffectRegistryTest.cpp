// The registry of live effects: ids, deletion with the scripts' notice, the per-frame pass under
// deletions and creations made during it, pooled records reused, the id limit, camera shakes.
#include <gtest/gtest.h>

#include "effects/EffectsBindings.h"
#include "engine/SceneObject.h"
#include "lua/LuaObject.h"
#include "tests/effects/EffectManagerFixture.h"

namespace {

// Registers probe effects that log their tag when updated, then checks the order of the log, the
// ids handed out and the calls the scripts received. SetUp writes the configs and their list
// before Start, runs one Tick, and only then binds the callbacks and points the probes' shared log
// at this test's vector. Tests create effects with Add, act on them through the manager, and read
// the results with Visits and TakeCalls. Both readers empty what they return, so each check covers
// just what happened since the previous read.
class EffectRegistryTest : public EffectManagerFixture {
protected:
    void SetUp() override {
        EffectManagerFixture::SetUp();
        DemoConfigs();
        // The shake test and the script test read these rotate values back: 3 turns, angles 20 and
        // 5, times 400 and 50.
        Config("spin.txt",
               "[main]\nMode=life\nModel=fx/spin.x2\nRotateTimes=3\nMaxRotateAngle=20\n"
               "MinRotateAngle=5\nRotateKeepTime=400\nRotateDelayTime=50\n");
        List("skill_fireball.txt\nbuff_shield.txt\nhit_spark.txt\nscreen_flash.txt\nspin.txt\n");
        Start();
        Tick();
        BindCallbacks();
        // The log pointer is static, while each test has its own fixture object, so it has to be
        // set again for every test.
        ProbeEffect::visits = &visits;
    }
    ProbeEffect* Add(const std::string& tag) {
        ProbeEffect* e = ProbeEffect::Make(tag);
        mgr().RegisterEffect(e);
        return e;
    }
    std::string Visits() {
        std::string s;
        for (const auto& v : visits) s += (s.empty() ? "" : " ") + v;
        visits.clear();
        return s;
    }
    std::vector<std::string> visits;
};

TEST_F(EffectRegistryTest, IdsRiseFromOneAndEveryLookupFindsTheRegisteredEffect) {
    ProbeEffect* a = Add("a");
    ProbeEffect* b = Add("b");
    ProbeEffect* c = Add("c");
    EXPECT_EQ(a->ID(), 1u);
    EXPECT_EQ(b->ID(), 2u);
    EXPECT_EQ(c->ID(), 3u);
    EXPECT_EQ(mgr().GetEffectBase(2), b);
    EXPECT_EQ(mgr().GetEffectBase(0), nullptr);
    EXPECT_EQ(mgr().GetEffectBase(9), nullptr);
    EXPECT_EQ(mgr().RegisterEffect(b), 2u);  // already registered: same id, listed once
    EXPECT_EQ(mgr().RegisterEffect(nullptr), 0u);
    EXPECT_EQ(mgr().EffectCount(), 3u);
    mgr().UnRegisterEffect(2);
    // The repeated call must change nothing: the count goes from 3 to 2 once, not to 1.
    mgr().UnRegisterEffect(2);
    EXPECT_EQ(mgr().GetEffectBase(2), nullptr);
    EXPECT_EQ(mgr().EffectCount(), 2u);
    EXPECT_EQ(Add("d")->ID(), 4u);  // the search goes on from the last id handed out
    mgr().RegisterEffect(b);        // b was only unregistered, never destroyed
    EXPECT_EQ(b->ID(), 5u);
}

TEST_F(EffectRegistryTest, DeletionReturnsTheEffectToItsPoolAndTellsTheScriptsOfTheirsOnly) {
    ProbeEffect* mine = Add("mine");
    ProbeEffect* theirs = Add("theirs");
    theirs->SetLuaEffect();
    // The id is kept aside because the record is back in its pool after the first delete, yet the
    // id is needed for the notice and for the repeated delete.
    const uint32_t id = theirs->ID();
    mgr().DeleteEffect(mine->ID());
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_EQ(mine->usingSeq, 0u);  // resting in its pool
    mgr().DeleteEffect(id);
    EXPECT_EQ(TakeCalls(), "55," + std::to_string(id));
    mgr().DeleteEffect(id);  // a second delete of the same id
    mgr().DeleteEffect(0);
    EXPECT_EQ(TakeCalls(), "");
    EXPECT_EQ(mgr().EffectCount(), 0u);
}

TEST_F(EffectRegistryTest, ADeletionFromInsideTheDestroyOfTheSameEffectReleasesItOnce) {
    ProbeEffect* e = Add("e");
    e->SetLuaEffect();
    const uint32_t id = e->ID();
    // The destroy step re-enters DeleteEffect with the id that is being deleted. The nested call
    // must find nothing left to do, or the scripts would get two notices and the record would be
    // released twice.
    e->onDestroy = [&] { mgr().DeleteEffect(id); };
    mgr().DeleteEffect(id);
    EXPECT_EQ(TakeCalls(), "55," + std::to_string(id));
    EXPECT_EQ(capture->count(LogType::Error), 0u);  // no second release
}

TEST_F(EffectRegistryTest, ClearAllDeletesEveryEffectEvenWhenOneDeletesAnother) {
    ProbeEffect* a = Add("a");
    ProbeEffect* b = Add("b");
    Add("c")->SetLuaEffect();
    b->SetLuaEffect();
    const uint32_t bId = b->ID();
    // Destroying the first effect removes the second while the clear is still running. The
    // unmarked a sends no notice, b reports 2 from inside a's destroy, and c reports 3 afterwards,
    // so b is neither missed nor reported again.
    a->onDestroy = [&] { mgr().DeleteEffect(bId); };
    mgr().ClearAllEffect();
    EXPECT_EQ(mgr().EffectCount(), 0u);
    EXPECT_EQ(TakeCalls(), "55,2 | 55,3");
    Tick();
    EXPECT_EQ(Visits(), "");
}

// The pass runs from the last registered effect to the first, so with a b c d the undisturbed log
// is "d c b a". A deletion must neither skip a neighbour nor visit one twice. When b deletes the
// already visited d, a still gets its turn; when c deletes a, the pass ends at b.
TEST_F(EffectRegistryTest, ThePassVisitsEachEffectOnceFromTheLastWhateverTheUpdatesDo) {
    // Effects a b c d registered in order; one of them acts during its update.
    struct Case {
        const char* name;
        const char* actor;
        // Called from the update of the effect named by actor, with that effect and the four
        // registered ones in order, so fx[0] is a and fx[3] is d.
        std::function<void(ProbeEffect& self, std::vector<ProbeEffect*>&)> act;
        const char* firstPass;
        const char* secondPass;
    };
    auto del = [this](ProbeEffect* e) { mgr().DeleteEffect(e->ID()); };
    const Case cases[] = {
        {"deletes itself", "c", [&](auto& self, auto&) { del(&self); }, "d c b a", "d b a"},
        {"deletes an earlier one", "c", [&](auto&, auto& fx) { del(fx[0]); }, "d c b", "d c b"},
        {"deletes two earlier ones", "d", [&](auto&, auto& fx) { del(fx[0]), del(fx[1]); }, "d c", "d c"},
        {"deletes a visited one", "b", [&](auto&, auto& fx) { del(fx[3]); }, "d c b a", "c b a"},
        {"creates one", "c",
         [&](auto& self, auto&) {
             // The new effect goes to the end of the list, which this pass has already left
             // behind, so it first appears at the head of the second pass.
             if (self.tag == "c") Add("new");
             // The visit was logged before the update ran, so the first pass still shows "c" and
             // the changed tag shows from the second pass on.
             self.tag = "c*";
         },
         "d c b a", "new d c* b a"},
        // The new effect takes the record the deleted one left in the pool.
        {"deletes another and reuses its record", "c",
         [&](auto& self, auto& fx) {
             if (self.tag != "c") return;
             self.tag = "c*";
             ProbeEffect* gone = fx[1];
             del(gone);
             // The record that stood for b is registered again under a new id while the pass is on
             // its way to b's place. It must not be visited there: the first pass is "d c a", and
             // the record comes first in the next one.
             mgr().RegisterEffect(ProbeEffect::Reuse(gone, "reused"));
         },
         "d c a", "reused d c* a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes what the previous case left, so that every case starts from exactly four
        // effects.
        mgr().ClearAllEffect();
        std::vector<ProbeEffect*> fx;
        for (const char* tag : {"a", "b", "c", "d"}) fx.push_back(Add(tag));
        // Turns the actor's letter into an index: 'c' - 'a' is 2, the third effect.
        ProbeEffect* actor = fx[static_cast<size_t>(c.actor[0] - 'a')];
        auto act = c.act;
        actor->onUpdate = [this, act, &fx](ProbeEffect& self) {
            auto f = act;
            self.onUpdate = nullptr;  // acts once
            f(self, fx);
        };
        Tick();
        EXPECT_EQ(Visits(), c.firstPass);
        Tick();
        EXPECT_EQ(Visits(), c.secondPass);
    }
}

TEST_F(EffectRegistryTest, ADisabledEffectStaysRegisteredAndIsNotUpdated) {
    Add("a");
    Add("b")->setEnabled(false);
    Tick();
    EXPECT_EQ(Visits(), "a");
    EXPECT_EQ(mgr().EffectCount(), 2u);
}

TEST_F(EffectRegistryTest, ARecordReusedFromThePoolStartsClean) {
    ProbeEffect* e = Add("first");
    // Sets the scripts' mark, the record, the source and the angle, so that a value surviving the
    // trip through the pool shows in the checks below.
    e->SetLuaEffect();
    e->effectData = Record("hit_spark.txt");
    e->_srccharacterid = 7;
    e->fFixDirAngle = 2;
    mgr().DeleteEffect(e->ID());
    // Drops the notice of this first deletion. The last check of the test must see only the calls
    // of the second one.
    TakeCalls();
    ProbeEffect* again = ProbeEffect::Reuse(e, "second");  // the same record, on purpose
    EXPECT_EQ(again->ID(), 0u);
    EXPECT_FALSE(again->isLuaEffect);
    EXPECT_EQ(again->effectData, nullptr);
    EXPECT_EQ(again->GetSrcID(), 0u);
    EXPECT_EQ(again->fFixDirAngle, 0);
    EXPECT_FALSE(again->m_isDead);
    EXPECT_EQ(again->destroys, 0);
    mgr().RegisterEffect(again);
    mgr().DeleteEffect(again->ID());
    EXPECT_EQ(TakeCalls(), "");  // the scripts' mark did not survive the reuse
}

TEST_F(EffectRegistryTest, WithEveryIdInUseANewEffectIsDroppedNotLeftAlive) {
    std::vector<ProbeEffect*> all;
    // Takes the ids from 1 to kIdLimit - 1, which is 65534, leaving none free.
    for (uint32_t i = 1; i < CEffectManager::kIdLimit; ++i) all.push_back(Add("x"));
    EXPECT_EQ(all.back()->ID(), 65534u);
    ProbeEffect* extra = ProbeEffect::Make("extra");
    EXPECT_EQ(mgr().RegisterEffect(extra), 0u);
    EXPECT_EQ(extra->usingSeq, 0u);  // back in its pool
    EXPECT_TRUE(capture->contains(LogType::Error, "effect registry full"));
    // The last id handed out was 65534, so the search for the next one has to wrap round to reach
    // the single free id, 300.
    mgr().DeleteEffect(300);
    EXPECT_EQ(Add("late")->ID(), 300u);
    // The effect at index i holds id i + 1. Id 300 now belongs to the late effect, so this loop
    // removes that one too and the registry ends empty.
    for (size_t i = all.size(); i-- > 0;) mgr().DeleteEffect(static_cast<uint32_t>(i + 1));
    EXPECT_EQ(mgr().EffectCount(), 0u);
}

TEST_F(EffectRegistryTest, ShakesGoToTheScriptsWithTheRecordsValues) {
    struct Case {
        const char* file;
        const char* calls;
    };
    // The first number tells the two kinds of shake apart, 40 for a shift and 41 for a turn, and
    // the 9 is the role passed to ShakeCamera. A record with neither kind makes no call.
    const Case cases[] = {
        // role, times, max and min range, keep and delay time, axis x y z
        {"skill_fireball.txt", "40,9,2,0.3f,0.1f,200,0,0,1,0"},
        // role, times, max and min angle, keep and delay time
        {"spin.txt", "41,9,3,20f,5f,400f,50f"},
        {"hit_spark.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ProbeEffect* e = Add(c.file);
        e->effectData = Record(c.file);
        mgr().ShakeCamera(e, 9);
        EXPECT_EQ(TakeCalls(), c.calls);
    }
    // A null effect and one without a record must both return without calling the scripts.
    mgr().ShakeCamera(nullptr, 9);
    mgr().ShakeCamera(Add("no record"), 9);
    EXPECT_EQ(TakeCalls(), "");
}

TEST_F(EffectRegistryTest, FixedDirectionsTurnWithTheCameraViewAndTheRootIsMadeOnce) {
    ProbeEffect* e = Add("e");
    e->fFixDirAngle = 1.0f;
    EXPECT_FLOAT_EQ(mgr().GetEffectFixDirAngle(e), 1.0f);
    mgr().SetRotateCamView(true);
    EXPECT_TRUE(mgr().GetRotateCamView());
    // The rotated view takes half a turn off the angle and leaves the result unwrapped: 1 -
    // 3.14159 is about -2.14.
    EXPECT_FLOAT_EQ(mgr().GetEffectFixDirAngle(e), 1.0f - 3.14159265f);
    EXPECT_EQ(mgr().GetEffectFixDirAngle(nullptr), 0);
    Transform* root = mgr().GetEffectRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->sceneObject()->name(), "skillEffectRoot");
    EXPECT_TRUE(root->sceneObject()->keepAcrossLoads());
    EXPECT_EQ(mgr().GetEffectRoot(), root);
    // Once the root object is destroyed, the manager must notice that its kept root is dead and
    // build a new one instead of returning the old pointer.
    Object::destroyImmediate(root->sceneObject());
    Transform* again = mgr().GetEffectRoot();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->sceneObject()->name(), "skillEffectRoot");
}

TEST_F(EffectRegistryTest, ScriptsReachTheManagerAndReplaceItsOperations) {
    // The classes have to be bound into this Lua state before the script below can name
    // CEffectManager.
    EffectsBindings::Bind(*scripts);
    ProbeEffect* e = Add("e");
    scripts->DoString(R"(
        m = CEffectManager.Instance()
        ok, ec = m:CompileImmediate("buff_shield.txt")
        none = m:CompileImmediate("nothing.txt")
        finder = m.m_EffectSettingFinder
        names = m.m_configDatas
        fx = m:GetEffectBase(1)
        fx:SetLuaEffect()
    )");
    EXPECT_TRUE(scripts->DoStringResult<bool>("return ok and ec.nTerminateMode == 1"));
    EXPECT_FALSE(scripts->DoStringResult<bool>("return none"));
    EXPECT_TRUE(scripts->DoStringResult<bool>("return finder['spin.txt'].ec.rotateShake.fRotateTimes == 3"));
    // The names come back in alphabetical order, not in the order of the list file, which starts
    // with the fireball.
    EXPECT_EQ(scripts->DoStringResult<std::string>("return table.concat(names, ' ')"),
              "buff_shield.txt hit_spark.txt screen_flash.txt skill_fireball.txt spin.txt");
    // The script marked the effect it got by id, and the mark shows on the native object, so both
    // sides hold the same effect.
    EXPECT_TRUE(e->isLuaEffect);
    // A replacement of DeleteEffect runs instead of the built-in deletion.
    scripts->DoString(R"(
        require('patch').replace('CEffectManager', 'DeleteEffect', function(self, id) calls[#calls + 1] = 'patched ' .. id end)
    )");
    // A native call also goes through the replacement: the script's function runs, no deletion
    // happens and the effect stays counted.
    mgr().DeleteEffect(1);
    EXPECT_EQ(TakeCalls(), "patched 1");
    EXPECT_EQ(mgr().EffectCount(), 1u);
    scripts->DoString("require('patch').restore('CEffectManager', 'DeleteEffect')");
    // With the slot restored the built-in deletion runs again, and it sends its notice because the
    // script marked this effect above.
    scripts->DoString("m:DeleteEffect(1)");
    EXPECT_EQ(TakeCalls(), "55,1");
}

}  // namespace
