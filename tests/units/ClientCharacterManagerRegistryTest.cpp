// The registry: kinds by char-type bits, look-ups, the main role and placeholder, the pass,
// deferred deletions, clears and the tower state.
#include <typeinfo>

#include "ClientCharacterManagerFixture.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "units/ClientBullet.h"
#include "units/ClientCharacterBindings.h"
#include "units/ClientCharacterManagerBindings.h"
#include "units/ClientCharacterTypedProperty.h"
#include "units/ClientMonster.h"
#include "units/ClientPet.h"
#include "units/ClientPlayer.h"
#include "units/ClientRole.h"
#include "units/ClientTower.h"

namespace {

using Registry = RegistryFixture;

// Bits may be combined, so the order of the checks decides the class. 0x2040 has the player and
// the tower bit and becomes a player, which also keeps it out of the tower list. 0x2010 has the
// tower and the monster bit and becomes a tower. Types with none of the listed bits, such as
// 0x200, get the base class.
TEST_F(Registry, KindIsChosenByTheFirstSetBitInTableOrder) {
    struct Case {
        uint16_t type;
        const std::type_info& kind;
        bool tower;
    };
    const Case cases[] = {
        {0x40 | 0x2000, typeid(ClientPlayer), false},  // player before tower
        {0x40 | 0x1000, typeid(ClientPlayer), false},
        {0x08 | 0x10, typeid(ClientBullet), false},  // bullet before monster
        {0x2010, typeid(ClientTower), true},         // tower before monster
        {0x10, typeid(ClientMonster), false},
        {0x80, typeid(ClientPet), false},
        {0x200, typeid(ClientCharacter), false},
        {0x0, typeid(ClientCharacter), false},
    };
    uint32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ClientCharacter* u = Make(++id, c.type);
        ASSERT_NE(u, nullptr);
        // typeid on the dereferenced pointer compares the exact class, so a subclass would not
        // pass for its base.
        EXPECT_EQ(typeid(*u), c.kind);
        EXPECT_EQ(u->ID(), id);
        // The whole type is kept, not only the bit that chose the class.
        EXPECT_EQ(u->GetCharType(), c.type);
        EXPECT_FLOAT_EQ(u->_viewlength, 16.0f);
        EXPECT_EQ(m->GetClientCharacter(id), u);
        EXPECT_TRUE(InView(u));
        bool listed = false;
        for (const UnitRef& r : m->GetTowers()) listed |= r.get() == u;
        EXPECT_EQ(listed, c.tower);
    }
}

TEST_F(Registry, MainRolePlaceholderAndLookups) {
    // These two look-ups have to come first: both ids belong to units that are made on demand, and
    // a look-up alone must not make them.
    EXPECT_EQ(m->GetClientCharacter(0), nullptr);
    EXPECT_EQ(m->GetClientCharacter(ClientCharacterManager::INVALID_CHAR_ID), nullptr);

    ClientRole* role = m->GetMainRole();
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(m->GetMainRole(), role);
    EXPECT_EQ(role->ID(), 0u);
    // 65 is 0x41, the player bit 0x40 together with 0x01.
    EXPECT_EQ(role->GetCharType(), 65);
    EXPECT_FLOAT_EQ(role->_viewlength, 16.0f);
    ClientPlayer* placeholder = m->GetErrorPlayer();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->ID(), ClientCharacterManager::INVALID_CHAR_ID);
    EXPECT_TRUE(placeholder->IsErrorPlayer());
    EXPECT_TRUE(placeholder->IsInView());
    EXPECT_FALSE(role->IsErrorPlayer());

    // Found by id before InitMainRole registered it, and by its new id once it has one.
    EXPECT_EQ(m->GetClientCharacter(0), role);
    EXPECT_EQ(m->GetClientCharacter(0xFFFFFFFF), placeholder);
    // The two look-ups above succeed although the map is empty, so the role and the placeholder
    // are checked beside the map. Code that walks the map alone will miss them until the role is
    // registered.
    EXPECT_TRUE(m->clientcharacters().empty());
    role->SetID(77);
    EXPECT_EQ(m->GetClientCharacter(77), role);
    EXPECT_EQ(m->GetClientCharacter(0), nullptr);

    ClientCharacter* a = Make(1, 0x10);
    ClientCharacter* b = Make(2, 0x10);
    ClientCharacter* c = Make(3, 0x40);
    a->SetMasterID(9);
    b->SetMasterID(9);
    c->SetPlayerProfession(105);
    a->SetPlayerSide(1);
    b->SetPlayerSide(2);
    c->SetPlayerSide(1);
    // Two units share master 9 and only one is returned: the one made first, which also has the
    // lower id.
    EXPECT_EQ(m->GetClientCharacterByMasterId(9), a);
    EXPECT_EQ(m->GetClientCharacterByMasterId(8), nullptr);
    EXPECT_EQ(m->GetClientByProfession(105), c);
    EXPECT_EQ(m->GetClientByProfession(106), nullptr);
    // The vectors are compared in order, so the result has to list a before c.
    EXPECT_EQ(m->GetCharactersBySide(1), (std::vector<ClientCharacter*>{a, c}));
    EXPECT_EQ(m->GetCharactersBySide(2), (std::vector<ClientCharacter*>{b}));
    EXPECT_EQ(m->GetClientCharacter(4), nullptr);
}

TEST_F(Registry, InitMainRoleTakesScriptSettingsAndRegistersTheRole) {
    struct Case {
        const char* outline;
        const char* shadow;
        float wantOutline;
        int wantShadow;
    };
    // Only positive widths are replaced; zero and negative ones pass through, so -1 stays -1. The
    // shadow value is taken as a number rather than a switch, and 2 stays 2.
    const Case cases[] = {
        {"3.5", "0", 25.0f, 0},  // any positive width becomes 25
        {"0", "2", 0.0f, 2},
        {"-1", "1", -1.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outline);
        Answer("outline", c.outline);
        Answer("shadow", c.shadow);
        m->InitMainRole();
        EXPECT_FLOAT_EQ(m->nOutLineWith, c.wantOutline);
        EXPECT_EQ(m->bOpenShadow, c.wantShadow);
    }
    ClientRole* role = m->GetMainRole();
    EXPECT_EQ(m->GetClientCharacter(role->ID()), role);
    EXPECT_EQ(m->clientcharacters().count(role->ID()), 1u);
    EXPECT_TRUE(InView(role));
    EXPECT_TRUE(role->IsInView());
    // Registered and listed once however often the map changes.
    size_t listed = 0;
    // InitMainRole has run three times by now, so a plain append would have listed the role three
    // times.
    for (const UnitRef& r : m->GetInMyViewCharacters()) listed += r.get() == role;
    EXPECT_EQ(listed, 1u);
    EXPECT_NE(CallsOf("enter"), "");

    // Unbound queries keep the settings.
    CSharpCallLuaUtil::ClearFuncation();
    // With nothing bound there is no answer to take, and the values of the last case, -1 and 1,
    // must survive.
    m->InitMainRole();
    EXPECT_FLOAT_EQ(m->nOutLineWith, -1.0f);
    EXPECT_EQ(m->bOpenShadow, 1);
}

TEST_F(Registry, KnownIdComesBackIntoThePassWithoutANewUnit) {
    ClientCharacter* tower = Make(5, 0x2010);
    m->DeleteClientCharacter(tower);  // alive: only leaves the pass
    EXPECT_EQ(m->GetClientCharacter(5), tower);
    EXPECT_TRUE(OutOfView(tower));
    EXPECT_EQ(CallsOf("delete"), "");
    m->OnUpdate(0.02f);
    EXPECT_FALSE(InView(tower));

    // A known id returns the existing unit and undoes its leaving: it moves from the out-of-view
    // list back into the pass, and the tower list gains no second entry.
    EXPECT_EQ(Make(5, 0x2010), tower);
    EXPECT_TRUE(InView(tower));
    EXPECT_FALSE(OutOfView(tower));
    EXPECT_EQ(m->GetTowers().size(), 1u);

    // Leaving and coming back in the same frame keeps it in the pass.
    m->DeleteClientCharacter(tower);
    EXPECT_EQ(Make(5, 0x2010), tower);
    // The deletion had queued a removal. If the return did not cancel it, this update would drop a
    // tower that is in use again.
    m->OnUpdate(0.02f);
    EXPECT_TRUE(InView(tower));
}

TEST_F(Registry, DeadTowerAndOtherUnitsAreUnregisteredAndDestroyed) {
    ClientCharacter* tower = Make(5, 0x2010);
    ClientCharacter* hero = Make(6, 0x40);
    // Death is what makes the difference for a tower: a living one would only leave the pass. The
    // hero below is destroyed although it is alive, since only towers are spared.
    tower->OnDead(false);
    m->DeleteClientCharacter(uint32_t{5});
    m->DeleteClientCharacter(hero);
    m->DeleteClientCharacter(uint32_t{99});  // unknown: nothing
    EXPECT_EQ(CallsOf("delete"), "delete(5) delete(6)");
    EXPECT_EQ(m->GetClientCharacter(5), nullptr);
    EXPECT_EQ(m->GetClientCharacter(6), nullptr);
    EXPECT_TRUE(m->GetTowers().empty());
    // A sequence of zero marks a record as free. The pointer can still be read because the pool
    // keeps the record.
    EXPECT_EQ(tower->usingSeq, 0u);  // back in its pool
    EXPECT_EQ(hero->usingSeq, 0u);
    m->OnUpdate(0.02f);
    EXPECT_TRUE(m->GetInMyViewCharacters().empty());
    EXPECT_TRUE(m->GetWaitRemoveCharacters().empty());

    // DeleteThisClientCharacter takes living towers too.
    ClientCharacter* living = Make(7, 0x2010);
    // Unlike DeleteClientCharacter, this one does not ask whether the tower is alive: it
    // unregisters the unit and sends the delete notice.
    m->DeleteThisClientCharacter(living);
    EXPECT_EQ(m->GetClientCharacter(7), nullptr);
    EXPECT_EQ(CallsOf("delete"), "delete(7)");
}

TEST_F(Registry, DeletionsLeaveThePassAtTheNextUpdateLastFirst) {
    // Two living towers are used because they stay registered after a deletion, so only their
    // place in the pass changes.
    ClientCharacter* a = Make(1, 0x2010);
    ClientCharacter* b = Make(2, 0x2010);
    ClientCharacter* c = Make(3, 0x10);
    m->DeleteClientCharacter(a);
    m->DeleteClientCharacter(b);
    // Not shortened yet: the queue holds both, last deleted last.
    EXPECT_EQ(m->GetInMyViewCharacters().size(), 3u);
    ASSERT_EQ(m->GetWaitRemoveCharacters().size(), 2u);
    EXPECT_EQ(m->GetWaitRemoveCharacters()[0].get(), a);
    EXPECT_EQ(m->GetWaitRemoveCharacters()[1].get(), b);
    // Each leaving unit stops its callbacks once, the last deleted first.
    ClientCharacterBindings::Bind(env);
    // The replacement records ids in the order in which the registry calls the method, and it
    // needs the bindings made just above.
    env.DoString(R"(
        stopped = {}
        require('patch').replace('ClientCharacter', 'UpdateStopCallBack', function(u)
          stopped[#stopped + 1] = u.ID
        end))");
    m->OnUpdate(0.02f);
    // The second update proves that the stop is not repeated; if it were, the list would be longer
    // than "2,1".
    m->OnUpdate(0.02f);
    EXPECT_EQ(env.DoStringResult<std::string>("return table.concat(stopped, ',')"), "2,1");
    env.DoString("require('patch').restore('ClientCharacter', 'UpdateStopCallBack')");
    ASSERT_EQ(m->GetInMyViewCharacters().size(), 1u);
    EXPECT_EQ(m->GetInMyViewCharacters()[0].get(), c);
    EXPECT_TRUE(m->GetWaitRemoveCharacters().empty());
    // Both stay registered, out of the pass.
    EXPECT_EQ(m->GetClientCharacter(1), a);
    EXPECT_EQ(m->GetClientCharacter(2), b);
}

TEST_F(Registry, ARecycledRecordIsNotTheUnitThatWasDeleted) {
    ClientCharacter* old = Make(1, 0x10);
    m->DeleteClientCharacter(old);
    // The pool hands the same record to the next monster before the pass runs.
    ClientCharacter* fresh = Make(2, 0x10);
    // Old and new unit share one address. A pass that matched the pending removal by address alone
    // would throw out the fresh unit, so the reference has to tell one use of a record from the
    // next.
    ASSERT_EQ(fresh, old);
    m->OnUpdate(0.02f);
    ASSERT_EQ(m->GetInMyViewCharacters().size(), 1u);
    EXPECT_EQ(m->GetInMyViewCharacters()[0].get(), fresh);
    EXPECT_TRUE(fresh->_init);  // updated in this pass
    m->OnUpdate(0.02f);
    EXPECT_TRUE(InView(fresh));
    EXPECT_EQ(m->GetClientCharacter(2), fresh);
    EXPECT_EQ(m->GetClientCharacter(1), nullptr);
}

TEST_F(Registry, ExplodedBulletStaysRegisteredUntilItsDestruction) {
    CSnapShotBulletData bullet;
    bullet.m_unBulletID = 3801;
    auto* u = static_cast<ClientBullet*>(m->GetOrCreateClientBullet(40, Base(0x08), bullet));
    ASSERT_NE(u, nullptr);
    auto* prop = dynamic_cast<sBulletProperty*>(u->GetTypedProperty());
    ASSERT_NE(prop, nullptr);
    // The flag makes the registry leave the unit to the bullet's own destruction, and the zero
    // dead time lets that destruction run at once. Both must be set before the delete.
    prop->bExploded = true;
    u->fDeadTime = 0;
    m->DeleteClientCharacter(u);
    // Its destruction ran at once (no dead time) and took it out of the map itself.
    EXPECT_EQ(m->GetClientCharacter(40), nullptr);
    EXPECT_EQ(CallsOf("delete"), "delete(40)");
}

TEST_F(Registry, ReconnectionClearKeepsOnlyTheMainRole) {
    m->InitMainRole();
    ClientRole* role = m->GetMainRole();
    Make(1, 0x10);
    Make(2, 0x2010);
    // Puts the tower state at 1, so that the zero expected after the clear shows a real reset.
    m->PlayTowerBornAnimation(false);
    Calls();
    m->DeleteSomeClientCharacter();
    // The living tower gets no exception here, and the main role sends no exit notice.
    EXPECT_EQ(CallsOf("exit"), "exit(1) exit(2)");
    EXPECT_EQ(m->towerState, 0u);
    EXPECT_EQ(m->GetClientCharacter(1), nullptr);
    EXPECT_EQ(m->clientcharacters().size(), 1u);
    EXPECT_EQ(m->GetClientCharacter(role->ID()), role);
    // The role stays registered but leaves the pass as well; the InitMainRole below puts it back.
    EXPECT_TRUE(m->GetInMyViewCharacters().empty());
    EXPECT_TRUE(m->GetTowers().empty());
    EXPECT_TRUE(role->isReconnect);
    m->InitMainRole();
    EXPECT_TRUE(InView(role));
}

TEST_F(Registry, ClearsDestroyEveryUnitAndTheMainRoleLast) {
    m->InitMainRole();
    ClientCharacter* a = Make(1, 0x10);
    Make(2, 0x80);
    m->ClearCharacter();
    EXPECT_TRUE(m->clientcharacters().empty());
    EXPECT_TRUE(m->GetInMyViewCharacters().empty());
    EXPECT_EQ(a->usingSeq, 0u);
    // The main role survives a clear, only its registration is gone; it gets a new root object.
    ClientRole* role = m->GetMainRole();
    EXPECT_EQ(m->GetClientCharacter(0), role);
    EXPECT_NE(role->GetGameObject(), nullptr);
    // GetMainRole repairs as well as returns: when the role's root object has been destroyed, the
    // next call gives it a new one.
    Object::destroyImmediate(role->GetGameObject());
    EXPECT_NE(m->GetMainRole()->GetGameObject(), nullptr);

    m->InitMainRole();
    m->ClearMainRole();
    // The Peek calls are needed here because GetMainRole would make a new role and hide the fact
    // that the old one is gone. The look-up by the placeholder's id makes nothing either.
    EXPECT_EQ(m->PeekMainRole(), nullptr);
    EXPECT_EQ(m->PeekErrorPlayer(), nullptr);
    EXPECT_EQ(m->GetClientCharacter(0xFFFFFFFF), nullptr);
    ClientRole* again = m->GetMainRole();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(m->GetErrorPlayer(), nullptr);
}

// The state is 1 for the ready pose, 2 while the birth plays and 0 otherwise. A timer ends the
// birth: 1.9 seconds are too few, 1.9 + 0.2 = 2.1 are enough. Update is passed 0, so the time that
// counts is the one moved by the frame step.
TEST_F(Registry, TowerStateFollowsTheBirthForTwoSeconds) {
    Make(1, 0x2010);
    m->PlayTowerBornAnimation(false);
    EXPECT_EQ(m->towerState, 1u);
    m->PlayTowerBornAnimation(true);
    EXPECT_EQ(m->towerState, 2u);
    FrameLoop::step(0.0f, 1.9f);
    TimeEventControl::Instance()->Update(0.0f);
    EXPECT_EQ(m->towerState, 2u);
    FrameLoop::step(0.0f, 0.2f);
    TimeEventControl::Instance()->Update(0.0f);
    EXPECT_EQ(m->towerState, 0u);

    // A birth ended by a later ready pose leaves the ready state in place.
    m->PlayTowerBornAnimation(true);
    // The birth's timer still falls due within the 3 seconds below. It may clear only the birth
    // state, or it would wipe the ready state set here.
    m->PlayTowerBornAnimation(false);
    FrameLoop::step(0.0f, 3.0f);
    TimeEventControl::Instance()->Update(0.0f);
    EXPECT_EQ(m->towerState, 1u);
    m->ClearCharacter();
    EXPECT_EQ(m->towerState, 0u);
}

TEST_F(Registry, IgnoredProfessionsAreNeverCulled) {
    // The set is static and holds professions, so one entry covers the monster and the bullet
    // alike. The pet is given no profession and is still not culled.
    ClientCharacterManager::AddIgnoreCharacter(3800);
    EXPECT_EQ(ClientCharacterManager::ignoreBullet.count(3800), 1u);
    auto* monster = static_cast<ClientMonster*>(Make(1, 0x10));
    auto* bullet = static_cast<ClientBullet*>(Make(2, 0x08));
    monster->SetPlayerProfession(3800);
    bullet->SetPlayerProfession(3800);
    EXPECT_FALSE(monster->IsDynamicCull());
    EXPECT_FALSE(bullet->IsDynamicCull());
    EXPECT_FALSE(static_cast<ClientPet*>(Make(3, 0x80))->IsDynamicCull());
}

}  // namespace

namespace {

TEST_F(Registry, UnitsAddedDuringThePassAreUpdatedInIt) {
    // The script calls into both the unit and the registry, so both bindings are needed before the
    // replacement is installed.
    ClientCharacterBindings::Bind(env);
    ClientCharacterManagerBindings::Bind(env);
    ClientCharacter* first = Make(1, 0x10);
    // The first unit's first step brings another unit into sight.
    env.DoString(R"(
        require('patch').replace('ClientCharacter', 'Init', function(u)
          if u.ID == 1 then ClientCharacterManager.Instance():GetOrCreateClientCharacter(9, 0x10) end
        end))");
    // The view list grows while the pass walks it, so the pass must not rely on a size or position
    // taken before the walk; unit 9 would be missed until the next update.
    m->OnUpdate(0.02f);
    env.DoString("require('patch').restore('ClientCharacter', 'Init')");
    ClientCharacter* added = m->GetClientCharacter(9);
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(first->_init);
    // Init itself was replaced by the script, so this flag is set by the step around it and not by
    // the body of Init.
    EXPECT_TRUE(added->_init);
    EXPECT_EQ(m->GetInMyViewCharacters().size(), 2u);
}

}  // namespace
