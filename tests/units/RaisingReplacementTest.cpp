// Script replacements that raise inside the pools' and the registry's bookkeeping: the error
// reaches the caller, and no record is lost on the way.
#include <gtest/gtest.h>

#include <vector>

#include "lua/LuaException.h"
#include "tests/units/ClientCharacterManagerFixture.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientCharacterManagerBindings.h"
#include "units/ClientMonster.h"

namespace {

class RaisingReplacement : public RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        ClientCharacterBindings::Bind(env);
        ClientCharacterManagerBindings::Bind(env);
    }
    // The registry test leaves its OnDestory replacement in place, so this is where it is undone;
    // both names are restored whichever test ran, and before the base teardown.
    void TearDown() override {
        env.DoString(
            "local p = require('patch'); p.restore('ClientCharacter', 'OnDestory');"
            "p.restore('ClientCharacter', 'OnInit')");
        RegistryFixture::TearDown();
    }
    // Counts the records waiting in the monster pool; with no pool instance yet the count is 0.
    static size_t Resting() {
        auto* pool = ClassObjPool<ClientMonster>::instance;
        return pool ? pool->pool.size() : 0;
    }
};

TEST_F(RaisingReplacement, ClearingTheRegistryDestroysEveryUnitWhenOneRaises) {
    std::vector<UnitRef> units;
    for (uint32_t id = 1; id <= 5; ++id) units.emplace_back(Make(id, eCharType_Monster));
    // Taken once the five units are out, so any later growth is their return alone.
    const size_t restingBefore = Resting();
    // Ids 1, 3 and 5 raise while 2 and 4 end normally, so a raising unit comes both before and
    // after ones that succeed.
    env.DoString(R"(
        require('patch').replace('ClientCharacter', 'OnDestory', function(self)
          if self.ID % 2 == 1 then error('cannot let ' .. self.ID .. ' go') end
        end)
    )");
    EXPECT_THROW(m->ClearCharacter(), LuaException);
    // Every unit went back to its pool, the raising ones too.
    for (const UnitRef& r : units) EXPECT_EQ(r.get(), nullptr);
    EXPECT_EQ(Resting(), restingBefore + 5);
    EXPECT_TRUE(m->clientcharacters().empty());
}

TEST_F(RaisingReplacement, ARaisingOnInitLeavesTheRecordInItsPool) {
    Make(1, eCharType_Monster);
    // Puts one record to rest, so the next Make can draw on the pool.
    m->DeleteClientCharacter(1u);
    const size_t resting = Resting();
    ASSERT_GT(resting, 0u);
    env.DoString("require('patch').replace('ClientCharacter', 'OnInit', function() error('no init') end)");
    EXPECT_THROW(Make(2, eCharType_Monster), LuaException);
    // An unchanged count shows the record drawn for id 2 came back despite the error.
    EXPECT_EQ(Resting(), resting);
    EXPECT_EQ(m->GetClientCharacter(2), nullptr);
    env.DoString("require('patch').restore('ClientCharacter', 'OnInit')");
    EXPECT_NE(Make(2, eCharType_Monster), nullptr);
    // The failed attempt left id 2 usable: this Make succeeds and takes exactly one record out.
    EXPECT_EQ(Resting(), resting - 1);
}

}  // namespace
