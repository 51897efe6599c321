/*
 * Plays a fixed list of server messages on a thread of its own while OnFrame answers client
 * requests on its caller's thread. Both paths end in Send, which counts a message by kind once it
 * is written. Start ends any running player thread, resets the monsters' hit points and launches
 * Play, which pauses before each step and gives up at the first stop request or failed send. Hit
 * points, counters, the role id, the reply number and the stop flag are shared under lock_. The
 * thread handle has playerLock_, taken before lock_ and never by Play, so a join under it can
 * finish.
 */
#include "tools/lib-netserver/ScriptedBattle.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

#include "net/MsgMoveRecords.h"
#include "net/MsgSkillRecords.h"
#include "net/ReadSteamBuff.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "net/proto/SkillMsg.pb.h"
#include "tools/lib-netserver/RecordBody.h"

namespace netserver {

namespace {

// The main role's move order (the client's move manager sends it while it steers).
constexpr uint16_t kMoveOrder = 27120;
constexpr uint32_t kStart = 0, kUpdate = 1, kFinish = 2;
constexpr uint8_t kCutMove = 0;
constexpr uint32_t kEffectCritical = 16;

// A protocol-buffers record behind its length field (two bytes for replies, one for the others).
std::vector<uint8_t> Wrapped(const google::protobuf::MessageLite& rec, bool wideLength) {
    // The prefix must be able to hold the size: up to 255 bytes for the narrow form, up to 65535
    // for the wide one. An empty record still sends its length, 0.
    const std::string bytes = rec.SerializeAsString();
    Body b;
    if (wideLength)
        b.w.Write_uShort(static_cast<uint16_t>(bytes.size()));
    else
        b.w.Write_Byte(static_cast<uint8_t>(bytes.size()));
    if (!bytes.empty()) b.w.Write_Bytes(Bytes(bytes.begin(), bytes.end()));
    return b.Take();
}

// Wall-clock milliseconds since the Unix epoch, not a steady clock, so the value can jump when the
// system time is set.
uint64_t NowMs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
}

int16_t Hundredths(double v) {
    return static_cast<int16_t>(std::clamp(std::trunc(v * 100.0), -32768.0, 32767.0));
}

// A server path of one point for `unit`, in world units.
Frame MoveList(uint32_t unit, double fromX, double fromZ, double toX, double toZ) {
    // The record is two-dimensional, so its y holds the world's z here and for the target below.
    MsgNotifyPlayerMoveList list;
    list.vPos.x = Hundredths(fromX);
    list.vPos.y = Hundredths(fromZ);
    list.stSize = 1;
    list.uMoveTime = NowMs();
    list.kTargetPos[0].x = Hundredths(toX);
    list.kTargetPos[0].y = Hundredths(toZ);
    return {unit, MSG_S2C_NOTIFY_PLAYER_MOVE_LIST, 0, Encode(list)};
}

}  // namespace

ScriptedBattle::ScriptedBattle(const ScriptedBattleOptions& options) : options_(options) {}

ScriptedBattle::~ScriptedBattle() {
    Stop();
}

// Can be called repeatedly, and a later Start works again because it clears the stop flag.
void ScriptedBattle::Stop() {
    std::lock_guard<std::mutex> p(playerLock_);
    StopPlayer();
}

// The caller holds playerLock_ and must not hold lock_, which is taken here and which the player
// needs in order to finish. Must not run on the player thread, as that would join itself.
void ScriptedBattle::StopPlayer() {
    {
        // Setting the flag under the lock Pause waits with means the wake-up cannot fall between
        // its check and its sleep.
        std::lock_guard<std::mutex> g(lock_);
        stop_ = true;
    }
    wake_.notify_all();
    if (player_.joinable()) player_.join();
}

// Counters, the reply number and the record of a drop carry over from an earlier script; only the
// stop flag, role, hit points and finished state are reset.
void ScriptedBattle::Start(std::shared_ptr<Connection> link, uint32_t roleId,
                           std::vector<uint32_t> monsters) {
    std::lock_guard<std::mutex> p(playerLock_);
    // The old thread has to be gone before stop_ goes back to false, or it would miss the request
    // and play on beside the new one.
    StopPlayer();
    {
        std::lock_guard<std::mutex> g(lock_);
        stop_ = false;
        roleId_ = roleId;
        hp_.clear();
        for (uint32_t m : monsters) hp_[m] = options_.monsterHp;
    }
    finished_.store(false);
    // The thread holds its own reference to the link, so the Connection object outlives the script
    // even if the server drops it from its list.
    player_ = std::thread([this, link = std::move(link), roleId, monsters = std::move(monsters)] {
        Play(link, roleId, monsters);
    });
}

bool ScriptedBattle::Pause() {
    std::unique_lock<std::mutex> g(lock_);
    // wait_for returns the predicate's value, hence the negation: a timeout with stop_ still false
    // gives true, and a spurious wake just keeps waiting.
    return !wake_.wait_for(g, std::chrono::milliseconds(options_.stepMs), [this] { return stop_; });
}

bool ScriptedBattle::Send(Connection& c, const char* kind, const Frame& f) {
    // The write happens outside lock_, so a slow socket does not hold up the counters or the hit
    // points.
    if (!c.Send(f)) return false;
    std::lock_guard<std::mutex> g(lock_);
    ++sent_[kind];
    return true;
}

void ScriptedBattle::CountReceived(const char* kind) {
    std::lock_guard<std::mutex> g(lock_);
    ++received_[kind];
}

// A snapshot in ascending id order, since hp_ is a sorted map. The lock is released on return, so
// callers can go on to SkillReply, which takes it again.
std::vector<uint32_t> ScriptedBattle::Alive() const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<uint32_t> out;
    for (const auto& [id, hp] : hp_)
        if (hp > 0) out.push_back(id);
    return out;
}

// Building the reply also applies the damage to hp_, so call it once per reply that is meant to be
// sent.
Frame ScriptedBattle::SkillReply(uint16_t type, uint32_t attacker, uint32_t skill,
                                 const std::vector<uint32_t>& targets) {
    SkillMsg::SSkillReply r;
    r.set_uskillid(skill);
    r.set_uskilllevel(1);
    r.set_uerrorinf(0);
    r.set_uattackerid(attacker);
    r.set_uactiontype(MsgSkillReply::eDealBoth);  // the caster's skill action, then the hits
    {
        std::lock_guard<std::mutex> g(lock_);
        // The player thread and the request path both draw numbers here; the lock keeps them
        // distinct.
        r.set_ureplayid(replayId_++);
        for (uint32_t id : targets) {
            auto* t = r.add_vtargetpeople();
            t->set_uplayerid(id);
            t->set_nhurt(options_.damage);
            t->set_ueffectflag(kEffectCritical);
            auto hp = hp_.find(id);
            // A target that is not in hp_, such as the role hit by a monster, gets a hurt amount
            // but no current hit points. With the defaults of 500 and 120, successive replies
            // leave a monster at 380, 260, 140, 20 and then 1.
            if (hp != hp_.end()) {
                // A monster keeps one hit point: only the scripted death takes it away.
                hp->second = std::max<int32_t>(1, hp->second - options_.damage);
                t->set_ncurhp(hp->second);
            }
        }
    }
    return {attacker, type, 0, Wrapped(r, true)};
}

// The frame is addressed to the unit that carries the status, while the one who caused it travels
// inside the record. `left` is in milliseconds.
Frame ScriptedBattle::StatusNotice(uint32_t target, uint32_t source, uint32_t status, uint32_t state,
                                   uint32_t left) {
    SkillMsg::SStatusNotice n;
    n.set_usrcplayerid(source);
    n.set_ustatus(status);
    n.set_ustatuslevel(1);
    n.set_ustatetype(state);
    n.set_ulasttime(left);
    n.set_uoverlap(1);
    // Only the low 32 bits of the clock are sent, so the value wraps about every 49.7 days.
    n.set_uservertime(static_cast<uint32_t>(NowMs()));
    return {target, MSG_SKILL_NOTIFYSTATUS, 0, Wrapped(n, false)};
}

void ScriptedBattle::Play(std::shared_ptr<Connection> link, uint32_t role, std::vector<uint32_t> monsters) {
    Connection& c = *link;
    // Id 0 stands for "no monster". Steps that need one then succeed without sending, so the
    // script and its step count still run to the end. With a single monster, first and last are
    // the same unit.
    const uint32_t first = monsters.empty() ? 0 : monsters.front();
    const uint32_t last = monsters.empty() ? 0 : monsters.back();
    const uint16_t skill = options_.roleSkill;

    // Each step: what is sent, in order. A step whose send fails (the link closed) ends the script.
    auto coolDown = [&] {
        MsgSkillNotifyColdDownState cd;
        cd.uiPlayerID = role;
        cd.uiState = 1;
        return Send(c, "cool-down notice (11006)", {role, MSG_SKILL_NOTIFYCOLDDOWNSTATE, 0, Encode(cd)});
    };
    auto preFire = [&] {
        SkillMsg::SSkillPreFire p;
        p.set_uskillid(skill);
        p.set_uskilllevel(1);
        p.set_udirx(0);
        p.set_udiry(100);
        p.set_utargetid(first);
        p.set_uchangedir(1);
        return Send(c, "pre-fire (11033)", {role, MSG_SKILL_S2C_PREFIRE, 0, Wrapped(p, false)});
    };
    auto preFireBreak = [&] {
        MsgSkillPreFireBreak b;
        b._skillid = skill;
        return Send(c, "pre-fire break (11034)", {role, MSG_SKILL_S2C_PREFIRE_BREAK, 0, Encode(b)});
    };
    // Targets are looked up when the step runs. The reply costs each living monster hit points,
    // just like an answer to a client's skill apply.
    auto roleReply = [&] {
        return Send(c, "skill reply (11005)", SkillReply(MSG_SKILL_REPLY, role, skill, Alive()));
    };
    // Two notices but one step: there is no pause between them, and dropAfterSteps counts them
    // once.
    auto statuses = [&] {
        if (!Send(c, "status start (11007)",
                  StatusNotice(role, role, options_.statusOnRole, kStart, options_.statusTime)))
            return false;
        return first == 0 ||
               Send(c, "status start (11007)",
                    StatusNotice(first, role, options_.statusOnMonster, kStart, options_.monsterStatusTime));
    };
    auto monsterFire = [&] {
        if (first == 0) return true;
        MsgSimpleMonsterPreFire p;
        p.nDirX = -1;
        p.nDirY = 0;
        if (!Send(c, "monster pre-fire (11041)", {first, MSG_SKILL_S2C_SIMPLE_MONSTER_PREFIRE, 0, Encode(p)}))
            return false;
        // The client puts the monster's common attack in the skill id.
        return Send(c, "monster skill reply (11042)",
                    SkillReply(MSG_SKILL_S2C_SIMPLE_MONSTER_SKILLREPLY, first, 0, {role}));
    };
    // Shows half the normal hurt, 60 for the default 120, and names the role as its own source
    // when there is no monster.
    auto damage = [&] {
        MsgShowDamage d;
        d.uiTargetID = role;
        d.uiDamangeType = 1;
        d.iDamange = options_.damage / 2;
        d.uiSkillID = skill;
        d.uiSkillLevel = 1;
        d.ID = first != 0 ? first : role;
        return Send(c, "damage show (11044)", {role, MSG_SKILL_S2C_SHOWDAMAGE, 0, Encode(d)});
    };
    auto update = [&] {
        // The time is halved to look like a status partly run down: 5000 ms at the start, 2500
        // here.
        return Send(c, "status update (11007)",
                    StatusNotice(role, role, options_.statusOnRole, kUpdate, options_.statusTime / 2));
    };
    auto cut = [&] {
        // A second cast of the skill, cut off before its action ends.
        if (!roleReply()) return false;
        MsgSkillCutOff k;
        k.usSkillID = skill;
        k.ucReason = kCutMove;
        k.uiPlayerID = role;
        return Send(c, "skill cut (11017)", {role, MSG_SKILL_CUT, 0, Encode(k)});
    };
    auto finish = [&] {
        return Send(c, "status finish (11007)", StatusNotice(role, role, options_.statusOnRole, kFinish, 0));
    };
    // The hit points go to 0 before the notice is sent, so a skill apply that looks up its targets
    // from then on no longer lists this monster.
    auto death = [&] {
        if (last == 0) return true;
        {
            std::lock_guard<std::mutex> g(lock_);
            hp_[last] = 0;
        }
        Body b;
        b.w.Write_Bool(true);  // with a die animation
        return Send(c, "death (1155)", {last, MSG_SAWSOMEONEDEAD, 0, b.Take()});
    };

    using Step = std::function<bool()>;
    // The order matters: the break follows its pre-fire, update and finish follow the status
    // start, and the death comes last so that both casts still hit every monster.
    const Step steps[] = {coolDown, preFire, preFireBreak, roleReply, statuses, monsterFire,
                          damage,   update,  cut,          finish,    death};
    int done = 0;
    for (const Step& step : steps) {
        // The pause comes before the step, so the first message leaves one stepMs after Start. At
        // 120 ms the eleven steps take at least 1320 ms.
        if (!Pause() || !step()) return;
        ++done;
        // A value of 3 closes the link right after the pre-fire break; a value above the number of
        // steps has no effect.
        if (options_.dropAfterSteps > 0 && done == options_.dropAfterSteps) {
            bool drop = false;
            {
                std::lock_guard<std::mutex> g(lock_);
                // Start leaves dropped_ alone, so a second script on the same object runs past
                // this point.
                drop = !dropped_;
                dropped_ = true;
            }
            if (drop) {
                // Mid-fight, as a battle server that goes away; a relinked client gets the whole
                // script again.
                {
                    std::lock_guard<std::mutex> g(lock_);
                    ++sent_["link dropped mid-fight"];
                }
                c.Close();
                return;
            }
        }
    }
    if (options_.gameOver) {
        Body b;
        b.w.Write_uInt(1);     // the winning side
        b.w.Write_uInt(3000);  // the destroyed unit's profession: the first monster
        b.w.Write_uInt(0);
        if (!Send(c, "game over (23478)", {0, MSG_S2C_GameOver, 0, b.Take()})) return;
    }
    // Reached only when each step and any game over went out; a stop, a failed send or the drop
    // returns earlier and leaves this false.
    finished_.store(true);
}

// Fields are read strictly in wire order, so unwanted ones in front of a needed one still have to
// be read.
void ScriptedBattle::OnFrame(Connection& c, const Frame& f) {
    ReadSteamBuff in(MakeBytes(Bytes(f.body.begin(), f.body.end())));
    switch (f.type) {
        case MSG_SKILL_APPLY: {
            // Caster, target (the server picks), skill, target y and x, direction, caster z and x,
            // client time.
            const uint32_t caster = in.Read_uInt();
            in.Read_uInt();
            const uint16_t skill = in.Read_uShort();
            // Counted before the check below, so refused applies are included.
            CountReceived("skill apply (11002)");
            uint32_t role;
            {
                // Copied out in a short scope because Send and SkillReply lock the same
                // non-recursive mutex.
                std::lock_guard<std::mutex> g(lock_);
                role = roleId_;
            }
            // Only the linked role casts; a skill id of 0 is refused as a server refuses it.
            if (caster != role || skill == 0) {
                // A refusal carries no targets and leaves the monsters' hit points alone.
                SkillMsg::SSkillReply refused;
                refused.set_uskillid(skill);
                refused.set_uerrorinf(MsgSkillReply::eEr_Not_exist);
                Send(c, "refused skill reply (11005)", {caster, MSG_SKILL_REPLY, 0, Wrapped(refused, true)});
                return;
            }
            Send(c, "skill reply (11005)", SkillReply(MSG_SKILL_REPLY, role, skill, Alive()));
            return;
        }
        case MSG_C2S_PLAYER_MOVE_REQ1: {
            // Thousandths: target y, x; source y, x.
            const double toZ = in.Read_Int() / 1000.0, toX = in.Read_Int() / 1000.0;
            // Declarators in one statement are initialised left to right, so z is read before x as
            // the wire has it. A raw 12345 becomes 12.345 units and goes back out as 1234
            // hundredths.
            const double fromZ = in.Read_Int() / 1000.0, fromX = in.Read_Int() / 1000.0;
            CountReceived("move request (27111)");
            Send(c, "move list (27105)", MoveList(f.id, fromX, fromZ, toX, toZ));
            return;
        }
        case kMoveOrder: {
            // Way point count, client time, then hundredths: position y, x; target y, x.
            in.Read_Byte();
            in.Read_uLong();
            // Here the position comes before the target, the reverse of the move request above.
            const double fromZ = in.Read_Short() / 100.0, fromX = in.Read_Short() / 100.0;
            const double toZ = in.Read_Short() / 100.0, toX = in.Read_Short() / 100.0;
            CountReceived("move order (27120)");
            // The answer takes the client's stated position as the start of the path and the
            // frame's id as the unit.
            Send(c, "move list (27105)", MoveList(f.id, fromX, fromZ, toX, toZ));
            return;
        }
        case MSG_C2S_PLAYER_STOP_REQ:
            CountReceived("stop request (27107)");
            Send(c, "stop acknowledgement (27108)", {f.id, MSG_S2C_PLAYER_STOP_ACK, 0, {}});
            return;
        default:
            return;
    }
}

std::map<std::string, int> ScriptedBattle::Sent() const {
    std::lock_guard<std::mutex> g(lock_);
    return sent_;
}

std::map<std::string, int> ScriptedBattle::Received() const {
    std::lock_guard<std::mutex> g(lock_);
    return received_;
}

// Sent lines come before received ones, each group sorted by kind, and the result is never empty.
std::vector<std::string> ScriptedBattle::Report() const {
    std::lock_guard<std::mutex> g(lock_);
    std::vector<std::string> out;
    for (const auto& [kind, n] : sent_) out.push_back("sent " + kind + ": " + std::to_string(n));
    for (const auto& [kind, n] : received_) out.push_back("received " + kind + ": " + std::to_string(n));
    if (out.empty()) out.push_back("the scripted battle sent and received nothing");
    return out;
}

}  // namespace netserver
