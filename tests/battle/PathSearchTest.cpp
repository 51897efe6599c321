// Move orders of the main role on real walk masks: the straight way when the line is clear, the
// wall-following detour of the path search when it is not, and what reaches the battle server.
#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "battle/CSearchPath.h"
#include "battle/GameSceneManager.h"
#include "battle/MoveManager.h"
#include "engine/Object.h"
#include "tests/battle/GameSceneManagerTestKit.h"
#include "tests/battle/MoveHandlersFixture.h"

namespace {

using Saroq::CSearchPath;
using Saroq::MoveManager;
using Cells = std::set<std::pair<int, int>>;  // blocked (cell x, cell z)

float Pos(int cell) {
    return GameSceneManager::CHANGEBLOCKGRIDTOPOS(cell);
}
int CellOf(float v) {
    return GameSceneManager::CHANGEPOSTOBLOCKGRID(v);
}

class PathSearch : public MoveHandlersFixture {
protected:
    void SetUp() override {
        MoveHandlersFixture::SetUp();
        if (GameSceneManager::HasInstance()) GameSceneManager::Instance()->Destory();
        map = GameSceneManager::Instance();
        Steering(true);
        Clock(10000);
        AddStatus(*role, 18569);  // keyboard movement: the move is in client control
        ConnectBattle();
        Sent();  // the control-start request of earlier orders is not what a test looks at
    }
    void TearDown() override {
        map->Destory();
        MoveHandlersFixture::TearDown();
    }

    // The walk image blocks the cells `blocked` answers true for; the edge image marks none.
    void Walk(const std::function<bool(int cellX, int cellZ)>& blocked) {
        // Pixel (x, y from the bottom) is the cell of column z = x, row x = 511 - y.
        Texture2D* w = MapMasks::Image("walk", 512, 512, [&](int x, int y) { return blocked(511 - y, x); });
        map->OnBlockLoaded("walk", w);
        Object::destroyImmediate(w);
        Texture2D* e = MapMasks::Image("edge", 512, 512, MapMasks::None);
        map->OnEdgeLoaded("edge", e);
        Object::destroyImmediate(e);
    }
    void Walk(const Cells& blocked) {
        Walk([&](int x, int z) { return blocked.count({x, z}) != 0; });
    }
    void At(int cellX, int cellZ) { role->SetPosition(Pos(cellX), 0.0f, Pos(cellZ)); }

    struct Order {
        int answer = -1;
        bool sent = false;
        Vector2 target;               // target fields of the request
        std::vector<Vector2> points;  // its way, in world (x, z)
    };
    // Orders the main role toward world (x, z) and reads back the move-list request it sent.
    Order MoveTo(float x, float z) {
        Order o;
        o.answer = Mgr().TryMoveTo(role, x, z);
        for (const auto& f : Sent()) {
            if (f.type != MoveManager::kMoveListReqType) continue;
            EXPECT_FALSE(o.sent) << "two requests for one order";
            o.sent = true;
            BodyReader r{f.body};
            const int count = r.Get<uint8_t>();
            r.Get<uint64_t>();
            r.Get<int16_t>();
            r.Get<int16_t>();
            const float tz = r.Get<int16_t>() / 100.0f, tx = r.Get<int16_t>() / 100.0f;
            o.target = Vector2(tx, tz);
            for (int i = 0; i < count; ++i) {
                const float pz = r.Get<int16_t>() / 100.0f, px = r.Get<int16_t>() / 100.0f;
                o.points.emplace_back(px, pz);
            }
            EXPECT_EQ(r.at, f.body.size());
        }
        return o;
    }
    // The cells of a way (each point's cell).
    static std::vector<std::pair<int, int>> CellsOf(const std::vector<Vector2>& way) {
        std::vector<std::pair<int, int>> out;
        for (const Vector2& p : way) out.emplace_back(CellOf(p.x), CellOf(p.y));
        return out;
    }
    MoveManager& Mgr() { return *role->GetMoveMgr(); }
    CSearchPath& Search() { return *Mgr().m_pSerachPath; }

    GameSceneManager* map = nullptr;
};

// A wall across the way east (cell x 102, z 95 to 105); the unit stands at (100, 100).
Cells EastWall() {
    Cells c;
    for (int z = 95; z <= 105; ++z) c.insert({102, z});
    return c;
}

TEST_F(PathSearch, AClearLineSendsTheTargetAloneAndABlockedOneFollowsTheWall) {
    Walk(EastWall());
    At(100, 100);
    // Clear line (west): the target alone, and no turn side is kept.
    Order west = MoveTo(Pos(90), Pos(100));
    EXPECT_EQ(west.answer, 1);
    ASSERT_EQ(west.points.size(), 1u);
    EXPECT_NEAR(west.points[0].x, Pos(90), 0.01f);
    EXPECT_EQ(Search().m_iTurnDir, 0);
    EXPECT_TRUE(role->GetMoveCtrl()->IsMoving());  // walking before the server answers

    // Into the wall (east): the first level steps up to the wall, then the side chosen at the
    // wall (+1 for a wall met head-on) runs the way along it toward -z, seven cells in all.
    At(100, 100);
    Order east = MoveTo(Pos(110), Pos(100));
    EXPECT_EQ(east.answer, 1);
    const std::vector<std::pair<int, int>> along = {{101, 100}, {101, 99}, {101, 98}, {101, 97},
                                                    {101, 96},  {101, 95}, {101, 94}};
    EXPECT_EQ(CellsOf(east.points), along);
    EXPECT_EQ(Search().m_iTurnDir, 1);
    EXPECT_FALSE(Search().getNeedResetTurnDir());
    // The first point lies on the unit's own row: its z is the unit's exact z, not a cell centre.
    EXPECT_NEAR(east.points[0].y, Pos(100), 0.01f);
    role->SetPosition(Pos(100), 0.0f, Pos(100) + 0.3f);
    Order again = MoveTo(Pos(110), Pos(100) + 0.3f);
    ASSERT_FALSE(again.points.empty());
    EXPECT_NEAR(again.points[0].y, Pos(100) + 0.3f, 0.01f);
    EXPECT_NEAR(again.target.x, again.points.back().x, 0.01f);  // the target fields: the last point
    EXPECT_NEAR(again.target.y, again.points.back().y, 0.01f);
    // Same direction: the turn side was kept; a stop starts the search afresh.
    EXPECT_EQ(Search().m_iTurnDir, 1);
    role->StopMove();
    EXPECT_EQ(Search().m_iTurnDir, 0);
    EXPECT_TRUE(Search().getNeedResetTurnDir());
}

TEST_F(PathSearch, DeadEndsNarrowGapsAndDiagonalsBetweenWallsGiveAnEmptyWay) {
    struct Case {
        const char* what;
        Cells blocked;
    } cases[] = {
        // Every try of the first level is blocked; the diagonals pass between blocked cells.
        {"dead end", {{101, 99}, {101, 100}, {101, 101}, {100, 99}, {100, 101}}},
        // The cell ahead is walkable but touches two walls: it is never entered.
        {"gap between walls", {{101, 99}, {101, 101}, {102, 100}}},
    };
    for (const Case& c : cases) {
        Walk(c.blocked);
        At(100, 100);
        role->StopMove();
        Order o = MoveTo(Pos(110), Pos(100));
        EXPECT_EQ(o.answer, 1) << c.what;
        EXPECT_TRUE(o.sent) << c.what;
        EXPECT_TRUE(o.points.empty()) << c.what;
        EXPECT_NEAR(o.target.x, Pos(110), 0.01f) << c.what;  // the order's own target
        EXPECT_FALSE(role->GetMoveCtrl()->IsMoving()) << c.what;
    }
}

TEST_F(PathSearch, OrdersOnBlockedCellsAtTheEdgeOrWithoutMasksStayInsideTheGrid) {
    // A map blocked everywhere but the unit's cell: no way through, an empty way.
    Walk([](int x, int z) { return !(x == 100 && z == 100); });
    At(100, 100);
    Order sealed = MoveTo(Pos(110), Pos(120));
    EXPECT_EQ(sealed.answer, 1);
    EXPECT_TRUE(sealed.points.empty());
    // Standing on a blocked cell: the target alone, whatever lies between, and no last direction.
    At(50, 50);
    Order stuck = MoveTo(Pos(110), Pos(120));
    ASSERT_EQ(stuck.points.size(), 1u);
    EXPECT_NEAR(stuck.points[0].x, Pos(110), 0.01f);
    EXPECT_EQ(role->GetLastMove().x, 0.0f);

    // An open map, the unit on the grid's first row, the target far outside it (west and south).
    Walk([](int, int) { return false; });
    role->StopMove();
    At(0, 200);
    Order out = MoveTo(-50.0f, Pos(200));
    EXPECT_EQ(out.answer, 1);
    ASSERT_FALSE(out.points.empty());
    EXPECT_LE(out.points.size(), 7u);
    for (const Vector2& p : out.points) EXPECT_GE(p.x, 0.0f) << "a way point left the grid";
    role->StopMove();
    At(200, 200);
    Order far = MoveTo(5000.0f, -3000.0f);
    EXPECT_EQ(far.answer, 1);
    EXPECT_LE(far.points.size(), 7u);

    // A target that is no number is refused and sends nothing.
    Order nan = MoveTo(NAN, 1.0f);
    EXPECT_EQ(nan.answer, 0);
    EXPECT_FALSE(nan.sent);
}

TEST_F(PathSearch, RefusalsSameCellAndNoMaskOrders) {
    Walk(EastWall());
    At(100, 100);
    // Own cell: 0 and nothing sent, but the steering is in Move with keep-moving on.
    Order same = MoveTo(Pos(100) + 0.2f, Pos(100) - 0.2f);
    EXPECT_EQ(same.answer, 0);
    EXPECT_FALSE(same.sent);
    EXPECT_TRUE(Mgr().IsMoving());
    EXPECT_TRUE(Mgr().GetKeepMoving());

    // A unit that may pass walls: the wall does not block, only edge cells would.
    Mgr().SetNoMaskState(true);
    Order through = MoveTo(Pos(110), Pos(100));
    ASSERT_EQ(through.points.size(), 1u);
    EXPECT_NEAR(through.points[0].x, Pos(110), 0.01f);
    Mgr().SetNoMaskState(false);

    // Without move input (no keyboard movement, no joystick) the order is refused.
    RemoveStatus(*role, 18569);
    Mgr().SetTarX(3);
    Order refused = MoveTo(Pos(90), Pos(100));
    EXPECT_EQ(refused.answer, 0);
    EXPECT_FALSE(refused.sent);
    EXPECT_EQ(Mgr().GetTarX(), 0);
}

// The search's own rules on a small mask, without an order around it.
TEST_F(PathSearch, StartDirectionsWallSidesAndTheAnswerArrayBound) {
    CSearchPath s;
    struct Dir {
        Vector2 d;
        int index;
    } dirs[] = {{{1, 0}, 0},  {{-1, 0}, 4}, {{0, 1}, 6},   {{0, -1}, 2},     {{1, 1}, 7},
                {{1, -1}, 1}, {{-1, 1}, 5}, {{-1, -1}, 3}, {{0.6f, 0.5f}, 7}};
    for (const Dir& d : dirs) EXPECT_EQ(s.checkStartDir(d.d), d.index) << d.d.x << "," << d.d.y;

    // Blocked direct neighbours of (100, 100), by move direction, and the side answered.
    struct Side {
        std::vector<int> blocked;
        Vector2 toDir;
        int side;
    } sides[] = {{{}, {0, 1}, 6},        {{}, {0, -1}, 2},         {{0, 4}, {1, -1}, 2},
                 {{2}, {1, 0}, 0},       {{2, 6}, {-1, 0}, 4},     {{0, 2}, {0, 0}, 1},
                 {{0, 6}, {0, 0}, 7},    {{2, 4}, {0, 0}, 3},      {{4, 6}, {0, 0}, 5},
                 {{0, 2, 4}, {0, 0}, 2}, {{0, 2, 6}, {0, 0}, 0},   {{0, 4, 6}, {0, 0}, 6},
                 {{2, 4, 6}, {0, 0}, 4}, {{0, 2, 4, 6}, {0, 0}, 4}};
    for (const Side& c : sides) {
        Cells blocked;
        for (int d : c.blocked) {
            const Vector2 m = CSearchPath::moveDir[d];
            blocked.insert({100 + static_cast<int>(m.x), 100 + static_cast<int>(m.y)});
        }
        Walk(blocked);
        int32_t n = -1;
        EXPECT_EQ(s.getAroundMask(Vector2(100, 100), c.toDir, n, true, true, false, false), c.side);
        EXPECT_EQ(n, static_cast<int>(c.blocked.size()));
    }
    // A script asking for a longer walk than the answer array holds gets at most nine cells.
    Walk([](int, int) { return false; });
    At(100, 100);
    s.Init();
    s.m_AnswerPath[0] = Vector2(100, 100);
    s.SetMoveInfo(role, Vector2(1, 0), Vector2(1, 0), 50, true, false, false);
    EXPECT_TRUE(s.FindPath(role, true, false, false));
    EXPECT_EQ(s.m_iAnswerLenth, 9);
}

}  // namespace
