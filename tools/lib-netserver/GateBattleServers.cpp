/*
 * Plays a gate server and a battle server for a client, each on its own TestNetServer. The gate
 * sends a key, checks the login, lists and creates roles, confirms entering the world and grants a
 * battle link with a fresh key; the battle side checks that key, then sends the map, monsters and
 * optional notices, and can hand the fight to a ScriptedBattle. Work is driven by the accept and
 * frame callbacks. Options can drop or stall the connection at chosen stages, and milestones are
 * kept as event texts for the caller to query. Roles and events are shared under lock_.
 */
#include "tools/lib-netserver/GateBattleServers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <utility>

#include "core/TextEncoding.h"
#include "net/CSnapShotRecords.h"
#include "net/LoginManager.h"
#include "net/MsgLoginRecords.h"
#include "net/MsgTimeRecords.h"
#include "net/ReadSteamBuff.h"
#include "net/WriteSteamBuff.h"
#include "net/enumProtocalCommand.h"
#include "net/proto/LoginMessage.pb.h"
#include "tools/lib-netserver/RecordBody.h"

namespace netserver {

namespace {
// The main role's move order (the client's move manager sends it).
constexpr uint16_t kMoveOrder = 27120;
}  // namespace

namespace {

// Lays out a login record as a length, a sub-command and the record's bytes. The length counts the
// record alone: 10 bytes of record give 10, without the sub-command. OnGateFrame reads the same
// layout from the client.
std::vector<uint8_t> Envelope(uint16_t sub, const google::protobuf::MessageLite& rec) {
    std::string bytes = rec.SerializeAsString();
    Body b;
    b.w.Write_Int(static_cast<int32_t>(bytes.size()));
    b.w.Write_uShort(sub);
    if (!bytes.empty()) b.w.Write_Bytes(Bytes(bytes.begin(), bytes.end()));
    return b.Take();
}

// Fills a fixed-size text field in the client's encoding. The rest stays zero, and longer text is
// cut at size bytes: two Chinese characters take 4 bytes, so a 15-byte field ends in 11 zeros.
// Text that fills the field has no terminating zero.
Bytes Gb(const std::string& utf8, size_t size) {
    std::string gb = TextEncoding::ConvertSubstitute(utf8, "UTF-8", "CP936", "?");
    Bytes out(size, 0);
    std::copy_n(gb.begin(), std::min(gb.size(), size), out.begin());
    return out;
}

// Uses the wall clock, since the value is sent out as the server's time; a steady clock starts at
// an arbitrary point.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// Unknown text, a different case included, gives Stage::None. Hold is not called with None, so
// that value switches dropping or stalling off.
Stage ParseStage(const std::string& n) {
    if (n == "challenge") return Stage::Challenge;
    if (n == "login") return Stage::Login;
    if (n == "roles") return Stage::Roles;
    if (n == "enter") return Stage::EnterWorld;
    if (n == "grant") return Stage::Grant;
    if (n == "link") return Stage::Link;
    return Stage::None;
}

// These words must stay in step with ParseStage. They also end up in event texts such as "dropped
// at link", which HasEvent compares exactly.
const char* StageName(Stage s) {
    switch (s) {
        case Stage::Challenge:
            return "challenge";
        case Stage::Login:
            return "login";
        case Stage::Roles:
            return "roles";
        case Stage::EnterWorld:
            return "enter";
        case Stage::Grant:
            return "grant";
        case Stage::Link:
            return "link";
        default:
            return "none";
    }
}

GateBattleServers::GateBattleServers(const GateBattleOptions& options) : options_(options) {
    TestNetServer::Options g{options.startByte};
    g.port = options.gatePort;
    TestNetServer::Options b{options.startByte};
    b.port = options.battlePort;
    // The battle server is set up here because the gate later asks it for its port when granting a
    // link.
    battle_ = std::make_unique<TestNetServer>(b);
    if (options.scriptedBattle) {
        ScriptedBattleOptions fight = options.battle;
        // Either option asks for the game over. OnBattleFrame leaves that message to the script
        // when there is one, so without this merge the outer option would have no effect in a
        // scripted fight.
        fight.gameOver = fight.gameOver || options.gameOver;
        scripted_ = std::make_unique<ScriptedBattle>(fight);
    }
    gate_ = std::make_unique<TestNetServer>(g);
    // Created roles are numbered after the preset one: with roleId 1000 the first new role is
    // 1001.
    nextRoleId_ = options.roleId + 1;
    if (options.startWithRole)
        roles_.push_back({options.roleId, options.roleName, static_cast<uint16_t>(options.world), 0});
    // The callbacks go in last, when the roles and the script they use are in place. They capture
    // this, so the servers must be gone before the members are.
    gate_->SetOnAccept([this](Connection& c) { OnGateAccept(c); });
    gate_->SetOnFrame([this](Connection& c, const Frame& f) { OnGateFrame(c, f); });
    battle_->SetOnFrame([this](Connection& c, const Frame& f) { OnBattleFrame(c, f); });
}

GateBattleServers::~GateBattleServers() {
    // The script stops first, as its thread works on a battle connection. Resetting the servers
    // here, not leaving it to member destruction, keeps lock_, events_ and roles_ alive while
    // callbacks can still run.
    if (scripted_) scripted_->Stop();
    gate_.reset();
    battle_.reset();
}

// Takes lock_ itself, so it must not be called with lock_ held: a std::mutex cannot be locked
// twice by one thread.
void GateBattleServers::Note(const std::string& e) {
    std::lock_guard<std::mutex> g(lock_);
    events_.push_back(e);
}

// Returns a copy, so the caller can walk it while callbacks add more events.
std::vector<std::string> GateBattleServers::Events() const {
    std::lock_guard<std::mutex> g(lock_);
    return events_;
}

bool GateBattleServers::HasEvent(const std::string& e) const {
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& x : events_)
        if (x == e) return true;
    return false;
}

// Returns true when the caller must stop handling the message. Dropping wins if both options name
// the same stage. Stalling keeps the connection open but silent: with stallAt at Roles, the events
// show "login accepted", then "stalled at roles", and no list is sent.
bool GateBattleServers::Hold(Connection& c, Stage s) {
    if (options_.dropAt == s) {
        Note(std::string("dropped at ") + StageName(s));
        c.Close();
        return true;
    }
    if (options_.stallAt == s) {
        Note(std::string("stalled at ") + StageName(s));
        return true;
    }
    return false;
}

void GateBattleServers::OnGateAccept(Connection& c) {
    if (Hold(c, Stage::Challenge)) return;
    uint32_t key = options_.key;
    // A key of 0 in the options asks for a random one; another value makes the exchange
    // repeatable.
    if (key == 0) {
        std::random_device rd;
        key = rd();
    }
    // Stored before the challenge goes out, because the login check needs it as soon as the client
    // answers. The gate holds one key, that of the latest challenge.
    lastKey_.store(key);
    LoginMessage::Sg2cSecretKey rec;
    rec.set_nkey(key);
    rec.set_nversion(1);
    c.Send({0, MSG_LOGINDATAWRAPPER, 0, Envelope(LoginMessage::eg2cSecretKey, rec)});
    Note("challenge sent");
}

void GateBattleServers::SendRoleList(Connection& c) {
    std::vector<Role> roles;
    {
        // The list is copied so that the lock is free again during the send and for Note, which
        // takes it.
        std::lock_guard<std::mutex> g(lock_);
        roles = roles_;
    }
    Body b;
    b.w.Write_uShort(0);
    b.w.Write_uInt(options_.accountId);
    b.w.Write_Bytes(Gb(options_.account, 50));
    b.w.Write_uInt(1);
    // The count travels in one byte, so it can describe at most 255 roles.
    b.w.Write_Byte(static_cast<uint8_t>(roles.size()));
    b.w.Write_Byte(0);
    for (const Role& r : roles) {
        STRoleInfo info;
        info._roleid = r.id;
        info._level = 1;
        info._createinfo._name = Gb(r.name, 15);
        info._createinfo.m_uiWorldGUID = r.world;
        info.WriteToByteStreamBuff(b.w);
    }
    c.Send({0, MSG_S2C_RESPONSEGETALLROLES, 0, b.Take()});
    Note("roles sent");
}

// Each frame is answered according to its type alone; no login state is kept between frames, and
// unlisted types get no reply.
void GateBattleServers::OnGateFrame(Connection& c, const Frame& f) {
    ReadSteamBuff in(MakeBytes(Bytes(f.body.begin(), f.body.end())));
    switch (f.type) {
        case MSG_LOGINDATAWRAPPER: {
            int32_t len = in.Read_Int();
            uint16_t sub = in.Read_uShort();
            if (sub != LoginMessage::ec2gReqClientLogin) return;
            // A length of zero or less stands for an empty record. A read that yields nothing is
            // treated like a record that does not parse: it is noted and the connection closed.
            std::optional<Bytes> bytes = len > 0 ? in.Read_Bytes(len) : Bytes();
            LoginMessage::Sc2gReqClientLogin req;
            if (!bytes || !req.ParseFromArray(bytes->data(), static_cast<int>(bytes->size()))) {
                Note("login undecodable");
                c.Close();
                return;
            }
            if (Hold(c, Stage::Login)) return;
            bool ok;
            // A third-party login needs exactly one parameter with a '|' that is not its last
            // character: "user|token" passes, "user" and "user|" do not. The find runs first, so
            // back() is not reached on an empty string. A plain login must match the account and
            // the password digest salted with the key last sent.
            if (req.nthirdtype() != 0)
                ok = req.vtthirdparam_size() == 1 && req.vtthirdparam(0).find('|') != std::string::npos &&
                     req.vtthirdparam(0).back() != '|';
            else
                ok = req.strname() == options_.account &&
                     req.strpassword() == LoginManager::SaltedDigest(options_.password, lastKey_.load());
            // rejectLogin refuses even correct credentials, with its own error code. The
            // connection stays open and the key unchanged, so the client may try again.
            if (options_.rejectLogin || !ok) {
                LoginMessage::Sg2cErrorInfo err;
                err.set_nerrorid(options_.rejectLogin ? LoginMessage::ERR_SERVER_TENDING
                                                      : LoginMessage::ERR_INVALID_PWD);
                err.set_sinfo(options_.rejectLogin ? "server tending" : "invalid account or password");
                c.Send({0, MSG_LOGINDATAWRAPPER, 0, Envelope(LoginMessage::eg2cErrorInfo, err)});
                Note("login rejected");
                return;
            }
            LoginMessage::Sg2cAckClientLogin ack;
            c.Send({0, MSG_LOGINDATAWRAPPER, 0, Envelope(LoginMessage::eg2cAckClientLogin, ack)});
            Note("login accepted");
            if (Hold(c, Stage::Roles)) return;
            SendRoleList(c);
            return;
        }
        case MSG_CREATECHAR: {
            MsgCreateChar req;
            req.ReadFromByteStreamBuff(in);
            // The name comes as GB2312 bytes that may be padded with zeros. The padding is
            // stripped after conversion, so a field of nothing but zeros becomes an empty name and
            // is refused.
            std::string name = req.create._name ? TextEncoding::Gb2312ToUtf8Lossy(std::string(
                                                      req.create._name->begin(), req.create._name->end()))
                                                : std::string();
            while (!name.empty() && name.back() == '\0') name.pop_back();
            MsgAckCreateChar ack;
            ack.m_uiAccountID = options_.accountId;
            if (name.empty()) {
                ack.m_usResult = 1;
                Note("role refused");
            } else {
                // One lock covers taking the id, deriving the slot and storing the role, so two
                // requests cannot get the same values. The slot is the number of roles so far:
                // after one preset role, the next gets slot 1.
                std::lock_guard<std::mutex> g(lock_);
                Role r{nextRoleId_++, name, req.create.m_uiWorldGUID, static_cast<uint8_t>(roles_.size())};
                roles_.push_back(r);
                ack.m_stRoleInfo.m_uiRoleID = r.id;
                ack.m_stRoleInfo.m_btWhichSlot = r.slot;
                ack.m_stRoleInfo.m_stCreateInfo._name = Gb(name, 15);
                ack.m_stRoleInfo.m_stCreateInfo.m_uiWorldGUID = r.world;
                ack.m_stRoleInfo.m_szEquipData = Bytes(STDBRoleInfo::kEquipDataSize, 0);
            }
            // Noted here and not in the branch above, where lock_ is still held.
            if (ack.m_usResult == 0) Note("role created");
            c.Send({0, MSG_ACKCREATECHAR, 0, Encode(ack)});
            return;
        }
        case MSG_ENTERWORLD: {
            MsgEnterWorld req;
            req.ReadFromByteStreamBuff(in);
            if (Hold(c, Stage::EnterWorld)) return;
            // An id that is not in the list still enters the world, with the requested id and
            // slot, an empty name and the world from the options.
            Role role{req.uiCharacterID, "", static_cast<uint16_t>(options_.world), req.stWhichSlot};
            bool newChar = false;
            {
                std::lock_guard<std::mutex> g(lock_);
                for (const Role& r : roles_)
                    if (r.id == req.uiCharacterID) {
                        role = r;
                        // A listed role counts as new unless it has the preset id.
                        newChar = r.id != options_.roleId;
                    }
            }
            MsgAckEnterWorld ack;
            ack.bSuccess = true;
            ack.dwPlayerCharacterID = role.id;
            ack.uAccountID = options_.accountId;
            ack.m_PlayerInfo.m_BaseInfo.m_szPlayerName = Gb(role.name, STBaseInfo::kNameSize);
            // Two 16-bit halves, 7 above and 3 below, giving 458755.
            ack.m_PlayerInfo.m_BaseInfo.m_uiHeadPic = (7u << 16) | 3u;
            ack.m_PlayerInfo.m_BaseInfo.m_btProfession = 105;
            ack.m_PlayerInfo.m_BaseInfo.m_uiSide = 1;
            ack.m_PlayerInfo.m_BaseInfo.m_uiRegistTime = 1'700'000'000u;
            ack.m_PlayerInfo.level = 12;
            ack.m_PlayerInfo.exp = 345;
            ack.uGameGUID = options_.world;
            ack.bNewChar = newChar;
            ack.usMapID = 1;
            ack.uServerTime = static_cast<uint64_t>(NowMs());
            c.Send({role.id, MSG_ACKENTERWORLD, 0, Encode(ack)});
            Note("entered world");
            // The grant follows the world acknowledgement, so a stop at this stage leaves the
            // client in the world without a battle link.
            if (!options_.grantBattle || Hold(c, Stage::Grant)) return;
            uint32_t key;
            {
                std::random_device rd;
                // Setting the lowest bit keeps the key from being 0: a draw of 0 becomes 1, and 8
                // becomes 9.
                key = rd() | 1u;
            }
            // Must be stored before the grant is sent, as the client may connect at once and
            // OnBattleFrame compares against it.
            battleKey_.store(key);
            MsgAllowConnectBattleServer grant;
            // The address is text in a zero-filled field of fixed size, which must hold at least
            // the 9 characters copied below.
            Bytes addr(MsgAllowConnectBattleServer::kAddressSize, 0);
            std::string host = "127.0.0.1";
            std::copy(host.begin(), host.end(), addr.begin());
            grant.szServerIPAddr = addr;
            // A grantPort other than 0 sends the client to that port instead of the battle
            // server's own.
            grant.uServerPort = options_.grantPort != 0 ? options_.grantPort : battle_->Port();
            grant.uSecretKey = key;
            c.Send({role.id, MSG_G2C_ALLOW_CONNECT_BATTLE_SERVER, 0, Encode(grant)});
            Note("battle granted");
            return;
        }
        case MSG_SYNCHRONISED_TIME: {
            MsgSynchronisedTime ans;
            ans.uTime = 5;  // ms the client's estimate was behind
            c.Send({0, MSG_SYNCHRONISED_TIME, 0, Encode(ans)});
            Note("time synced");
            return;
        }
        case MSG_CMS_REQ_PING: {
            // While silent, pings go unanswered but the connection stays open.
            if (silent_.load()) return;
            MsgSmcAckPing ack;
            // The first value is read only to reach the two client times behind it, which are
            // echoed unchanged.
            in.Read_uInt();
            ack.uClientLogicReqTime = in.Read_uInt();
            ack.uClientNetworkReqTime = in.Read_uInt();
            // Only the low 32 bits are kept, so this time wraps about every 49.7 days.
            ack.uServerLogicTime = static_cast<uint32_t>(NowMs());
            c.Send({16, MSG_SMC_ACK_PING, 0, Encode(ack)});
            return;
        }
        default:
            return;
    }
}

void GateBattleServers::OnBattleFrame(Connection& c, const Frame& f) {
    // The script sees each frame before the switch, the link request included, and the cases below
    // still handle the frame afterwards.
    if (scripted_) scripted_->OnFrame(c, f);
    ReadSteamBuff in(MakeBytes(Bytes(f.body.begin(), f.body.end())));
    switch (f.type) {
        case MSG_C2G_REQ_CONNECT_BATTLE_SERVER: {
            uint32_t key = in.Read_uInt();
            if (Hold(c, Stage::Link)) return;
            MsgAckConnectBattleServer ack;
            // The key must be the one from the latest grant. A mismatch is answered and noted, but
            // the connection is not closed.
            ack.uReslut = key == battleKey_.load() ? eResultSuccess : eErrTokenNotMatch;
            c.Send({f.id, MSG_G2C_ACK_CONNECT_BATTLE_SERVER, 0, Encode(ack)});
            if (ack.uReslut != eResultSuccess) {
                Note("link refused");
                return;
            }
            Note("linked");
            MsgChangeMap map;
            map.dwMapId = options_.mapId;
            map.uSide = 1;
            map.fX = 12.5f;
            map.fY = 30.25f;
            c.Send({f.id, MSG_CHANGEMAP, 0, Encode(map)});
            Note("map changed");
            // Object ids run from 70000, and the deaths and the script below rely on the same
            // numbering. For i = 2 the object is 70002, named monster2, with monster id 3002 at x
            // 1200, y 2000. The base data must be written before the monster data.
            for (int i = 0; i < options_.sightSnapshots; ++i) {
                Body b;
                CSnapShotBaseData base;
                base.m_uType = eCharType_Monster;
                base.m_strName = "monster" + std::to_string(i);
                base.m_uPosX = static_cast<uint16_t>(1000 + 100 * i);
                base.m_uPosY = 2000;
                base.WriteToByteStreamBuff(b.w);
                CSnapShotMonsterData mon;
                mon.m_ucLevel = 1;
                mon.m_unHP = mon.m_unHPMax = 500;
                mon.m_unMonsterID = 3000 + static_cast<uint32_t>(i);
                mon.m_uSide = 2;
                mon.WriteToByteStreamBuff(b.w);
                b.w.Write_uShort(0);  // no running statuses
                c.Send({70000u + static_cast<uint32_t>(i), MSG_NPC_ENTERMYSIGHT, 0, b.Take()});
            }
            if (options_.sightSnapshots > 0) Note("sight sent");
            if (options_.roleMoveSpeed != 0) {
                // An attribute notice for the role: move speed, base move speed and constitution,
                // each in hundredths (the client's attribute numbers 17, 129 and 20).
                Body b;
                // The count must equal the number of pairs listed below. In hundredths, a
                // roleMoveSpeed of 250 means 2.5, and 100 means 1.
                b.w.Write_Byte(3);
                for (auto [id, value] :
                     {std::pair<uint8_t, int32_t>{17, options_.roleMoveSpeed}, {129, 100}, {20, 100}}) {
                    b.w.Write_Byte(id);
                    b.w.Write_Int(value);
                }
                c.Send({f.id, MSG_CHARATTRCHANGE, 0, b.Take()});
                Note("role move speed sent");
            }
            // The first monsters die, and no more than were shown: 5 deaths with 3 in sight give 3
            // messages.
            for (int i = 0; i < options_.deaths && i < options_.sightSnapshots; ++i) {
                Body b;
                b.w.Write_Bool(true);  // with a die animation
                c.Send({70000u + static_cast<uint32_t>(i), MSG_SAWSOMEONEDEAD, 0, b.Take()});
            }
            if (options_.deaths > 0) Note("deaths sent");
            if (scripted_) {
                // The fight is with the monsters still alive; it runs on its own thread so that the
                // client's requests are read meanwhile.
                std::vector<uint32_t> monsters;
                // Starts after the dead ones: 3 in sight and 1 death leave 70001 and 70002. The
                // max keeps a negative option from producing ids below 70000.
                for (int i = std::max(0, options_.deaths); i < options_.sightSnapshots; ++i)
                    monsters.push_back(70000u + static_cast<uint32_t>(i));
                // The script's thread needs shared ownership of the connection, while this
                // callback has only a reference. If a newer connection has arrived, the pointers
                // differ and no fight is started for this one.
                std::shared_ptr<Connection> link = battle_->Latest();
                if (link.get() == &c) {
                    scripted_->Start(link, f.id, std::move(monsters));
                    Note("scripted battle started");
                }
            }
            // With a scripted fight, the game over comes at its end (the script sends it).
            if (options_.gameOver && !scripted_) {
                Body b;
                b.w.Write_uInt(1);     // the winning side
                b.w.Write_uInt(3000);  // the destroyed unit's profession: the first monster
                b.w.Write_uInt(0);
                c.Send({0, MSG_S2C_GameOver, 0, b.Take()});
                Note("game over sent");
            }
            // This only announces the close; the connection ends when the client's acknowledgement
            // arrives in the case further down.
            if (options_.announceClose) {
                c.Send({0, MSG_NOTIFY_BATTLE_WILL_CLOSE, 0, {}});
                Note("close announced");
            }
            return;
        }
        case MSG_C2S_CPM_SET_MOVE_CLIENTCONTROLSTATE:
            Note(in.Read_uShort() != 0 ? "client move control on" : "client move control off");
            return;
        case kMoveOrder: {
            // Way point count, client time, then hundredths: position y, x; target y, x; points.
            const unsigned points = in.Read_Byte();
            in.Read_uLong();
            // The reads consume the body in order, y before x, so these declarations must keep
            // their sequence. A raw 1250 is printed as 12.50. The way points themselves are not
            // read, only their count.
            const int fromY = in.Read_Short(), fromX = in.Read_Short();
            const int toY = in.Read_Short(), toX = in.Read_Short();
            char text[128];
            std::snprintf(text, sizeof text, "move order from (%.2f, %.2f) to (%.2f, %.2f), %u way point%s",
                          fromX / 100.0, fromY / 100.0, toX / 100.0, toY / 100.0, points,
                          points == 1 ? "" : "s");
            Note(text);
            return;
        }
        case MSG_ACK_BATTLE_WILL_CLOSE:
            Note("close acknowledged");
            c.Close();
            return;
        case MSG_CMS_REQ_PING: {
            // Follows the gate's ping handling and obeys the same silent flag, but fills in no
            // server time.
            if (silent_.load()) return;
            MsgSmcAckPing ack;
            in.Read_uInt();
            ack.uClientLogicReqTime = in.Read_uInt();
            ack.uClientNetworkReqTime = in.Read_uInt();
            c.Send({16, MSG_SMC_ACK_PING, 0, Encode(ack)});
            return;
        }
        case MSG_SYNCHRONISED_TIME: {
            MsgSynchronisedTime ans;
            // The same fixed correction as on the gate, though not noted, so "time synced" among
            // the events comes from the gate.
            ans.uTime = 5;
            c.Send({0, MSG_SYNCHRONISED_TIME, 0, Encode(ans)});
            return;
        }
        default:
            return;
    }
}

}  // namespace netserver
