/*
 * Feeds the battle manager's handlers with hand-built messages: each helper serialises snapshot
 * records into a write buffer, turns the bytes into a read buffer tagged with a unit id and hands
 * it to one handler. The Lua globals installed by SetUp append their calls to a shared table that
 * Names reads and empties, so a test fires a helper and then compares names. SetUp must have run
 * before bm and role are used. The game-data rows are not loaded by SetUp; a test adds them
 * itself.
 */
#pragma once
// The battle manager's handlers over real units, real game-data tables, the real battle map and a
// real Lua environment whose callback globals record every notification.
#include <memory>
#include <vector>

#include "battle/BattleManager.h"
#include "battle/GameSceneManager.h"
#include "net/MsgBattleRecords.h"
#include "net/ReadSteamBuff.h"
#include "net/WriteSteamBuff.h"
#include "tests/units/ClientCharacterManagerFixture.h"
#include "units/ClientRole.h"
#include "units/SPlayerStatusDataOfClient.h"

class BattleFixture : public RegistryFixture {
protected:
    // The base set-up goes first because the rest works on its Lua environment and unit registry.
    // Setting HeroSkinManager_ChangeBulletModle to nil leaves that global without a recorder.
    void SetUp() override {
        RegistryFixture::SetUp();
        env.DoString(R"(
            local function rec(name)
              return function(...) calls[#calls + 1] = {name = name, args = table.pack(...)} end
            end
            EventManager_SetOperateBullet = rec('operate')
            EventManager_OnPlaneEnterWorld = rec('plane')
            XCamera_SetFollowForceID = rec('follow')
            BattleManager_OnGameOver = rec('gameover')
            HeroSkinManager_ChangeBulletModle = nil
        )",
                     "battle.lua");
        CSharpCallLuaUtil::Init(env);
        bm = Saroq::BattleManager::Instance();
        role = m->GetMainRole();
        // The id is set before InitMainRole, so the role already carries it when it is
        // initialised.
        role->SetID(kRole);
        m->InitMainRole();
        // The integer and the float clock get the same value, so both tell the same time.
        TimeManager::Instance()->m_uAccTime = 50000;
        TimeManager::Instance()->m_fAccTime = 50000;
        Calls();
    }
    void TearDown() override {
        SPlayerStatusDataOfClient::ClearAllData();
        // Only an existing scene manager is emptied; otherwise all three steps are skipped.
        if (GameSceneManager::HasInstance()) {
            GameSceneManager::Instance()->ExitMap();
            GameSceneManager::Instance()->mapMaskBullet.clear();
            GameSceneManager::Instance()->m_bCacheMask = false;
        }
        // This flag is static and would outlive the test, so the next one would start in a
        // finished battle.
        Saroq::BattleManager::IsGameOver.store(false);
        RegistryFixture::TearDown();
    }

    // A message as the hub hands it over: header id = the unit, then the body.
    struct Message {
        WriteSteamBuff w;
        Message() { w.OnInit(); }
        // Appends one record and returns the message for chaining. The order of the calls is the
        // byte order the handler reads.
        template <class R>
        Message& Rec(R& r) {
            r.WriteToByteStreamBuff(w);
            return *this;
        }
        // Copies the bytes into a new read buffer; a null array becomes an empty body. The id is
        // set on the buffer and is not part of the body. The helpers keep the returned pointer
        // only as a temporary, so the buffer lives until the handler returns.
        std::unique_ptr<ReadSteamBuff> To(uint32_t id) {
            BytesPtr b = w.ToArray();
            auto r = std::make_unique<ReadSteamBuff>(MakeBytes(b ? Bytes(b->begin(), b->end()) : Bytes()));
            r->SetID(id);
            return r;
        }
    };
    struct Buf {
        uint32_t status;
        uint8_t level;
        uint32_t lastTime;
        uint8_t overlap = 1;
        uint32_t src = 0;
    };
    // Writes a 16-bit count, then for each entry its status followed by its record. An empty list
    // still writes the count 0. The list must not exceed 65535 entries.
    static void WriteBuffers(WriteSteamBuff& w, const std::vector<Buf>& bufs) {
        w.Write_uShort(static_cast<uint16_t>(bufs.size()));
        for (const Buf& b : bufs) {
            w.Write_uInt(b.status);
            CSnapShotSingleBuf e;
            e.ucLevel = b.level;
            e.uSrcID = b.src;
            e.uLastTime = b.lastTime;
            e.uUiOverlap = b.overlap;
            e.WriteToByteStreamBuff(w);
        }
    }
    void MonsterEnters(uint32_t id, uint32_t monsterId, const std::vector<Buf>& bufs = {}) {
        Message msg;
        CSnapShotBaseData base = Base(eCharType_Monster);
        CSnapShotMonsterData mon = Monster(monsterId);
        msg.Rec(base).Rec(mon);
        WriteBuffers(msg.w, bufs);
        bm->CallBack_NpcEnterMySight(msg.To(id).get());
    }
    // Goes through the same handler as a monster, with another type in the base data, a bullet
    // record after it and no buffer list.
    void BulletEnters(uint32_t id, uint16_t bulletId, uint16_t statusId, uint32_t master, float x = 10,
                      float z = 20) {
        Message msg;
        CSnapShotBaseData base = Base(eCharType_Bullet, x, z);
        CSnapShotBulletData b;
        b.m_unBulletID = bulletId;
        b.m_uBulletStatuID = statusId;
        b.m_uMasterID = master;
        b.m_uSide = 1;
        msg.Rec(base).Rec(b);
        bm->CallBack_NpcEnterMySight(msg.To(id).get());
    }
    void PlayerEnters(uint32_t id, const std::vector<Buf>& bufs = {}) {
        Message msg;
        CSnapShotBaseData base = Base(eCharType_Player | eCharType_Character);
        CSnapShotPlayerData p;
        p.m_uProfession = 1001;
        p.m_unHP = p.m_unHPMax = 100;
        msg.Rec(base).Rec(p);
        msg.w.Write_Byte(0);       // equipment: show flags
        msg.w.Write_Bool(false);   // not visual only
        msg.w.Write_uShort(0xFF);  // no slots
        WriteBuffers(msg.w, bufs);
        msg.w.Write_Byte(0);  // no skill running
        bm->CallBack_PlayerEnterMySight(msg.To(id).get());
    }
    // A bullet change for unit `id`: speed in tenths, target in world units.
    void Change(uint32_t id, uint16_t status, uint16_t speedTenths, float tx, float tz) {
        Message msg;
        CSnapShotBaseData base = Base(eCharType_Bullet, 3, 4);
        base.m_uMoveSpeed = speedTenths;
        CSnapShotBulletData b;
        b.m_unBulletID = 3900;
        b.m_uBulletStatuID = status;
        // Targets travel as hundredths in 16 bits: 12.5 becomes 1250. Arguments must lie between 0
        // and 655.35. The Y field carries the ground z.
        b.m_uMoveTarPosX = static_cast<uint16_t>(tx * 100);
        b.m_uMoveTarPosY = static_cast<uint16_t>(tz * 100);
        // BulletEnters writes side 1, so side 2 shows whether the change was taken over.
        b.m_uSide = 2;
        b.m_uViewRange = 30;
        bm->CallBack_BulletChangeInfo(msg.Rec(base).Rec(b).To(id).get());
    }
    void UnitExits(uint32_t id) {
        Message msg;
        bm->CallBack_ExitMySight(msg.To(id).get());
    }
    // Names of the recorded calls since the last read, in order.
    std::string Names() {
        // Replacing the table makes a second read without new calls return an empty string. The
        // recorders look up the global on each call and so go on in the new table.
        return env.DoStringResult<std::string>(R"(
            local out = {}
            for _, c in ipairs(calls) do out[#out + 1] = c.name end
            calls = {}
            return table.concat(out, ' '))");
    }
    static void StatusRows() {
        Tables().AddConfigs("dicStatusListData", R"([
            {"nStatusID": 100, "nLevel": 1, "dwStatusKeepTime": 1000, "nCounts": 5},
            {"nStatusID": 200, "nLevel": 2, "dwStatusKeepTime": 3000, "nCounts": 1},
            {"nStatusID": 300, "nLevel": 1, "dwStatusKeepTime": 500, "nCounts": 2}
        ])");
    }
    // The first four rows use their id as path type. Rows 50 to 52 share path type 1 and vary the
    // collision fields; 51 has no range.
    static void BulletRows() {
        Tables().AddConfigs("dicBulletStatuData", R"([
            {"nBulletStatuID": 7, "nPathType": 7},
            {"nBulletStatuID": 8, "nPathType": 8},
            {"nBulletStatuID": 9, "nPathType": 9},
            {"nBulletStatuID": 2, "nPathType": 2},
            {"nBulletStatuID": 50, "nPathType": 1, "lstCollideTarType": [3, 10], "fCollideRange": 1.5},
            {"nBulletStatuID": 51, "nPathType": 1, "lstCollideTarType": [3, 11]},
            {"nBulletStatuID": 52, "nPathType": 1, "lstCollideTarType": [42], "fCollideRange": 2}
        ])");
    }

    static constexpr uint32_t kRole = 500;
    // Neither pointer is owned: one is the singleton, the other belongs to the registry.
    Saroq::BattleManager* bm = nullptr;
    ClientRole* role = nullptr;
};
