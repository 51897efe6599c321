/*
 * Walks a unit a few grid cells from where it stands, trying the start direction first at each
 * cell and then up to three 45-degree turns toward one side. SetTryMoveDirection and SetMoveInfo
 * belong before FindPath: they supply the vector the turn side is judged by, the start direction
 * and the step count. FindPath enters the recursive dfsFindPath, which asks getAroundMask about
 * the walls beside the next cell and canWalk about the step. Start direction and turn side stay in
 * members, so one search steers the next. Apart from the constructor and IsWalkable, a patched
 * member function runs its replacement instead of its body.
 */
#include "battle/CSearchPath.h"

#include <cmath>
#include <cstdlib>

#include "battle/GameSceneManager.h"
#include "lua/LuaObject.h"
#include "units/ClientCharacter.h"

// Expands to a return, so it has to stand before the first change of state in a function.
// __VA_OPT__ drops the comma when an operation has no arguments.
#define SEARCH_PATCH(op, ...)               \
    if (s_patch.IsPatched(op)) [[unlikely]] \
    return s_patch.Call(op, this __VA_OPT__(, ) __VA_ARGS__)
#define SEARCH_PATCH_R(R, op, ...)          \
    if (s_patch.IsPatched(op)) [[unlikely]] \
    return s_patch.Invoke<R>(op, this __VA_OPT__(, ) __VA_ARGS__)

namespace Saroq {

// Neighbour steps in order round the circle, 45 degrees apart: adding 4 to an index gives the
// opposite direction, and odd indices are diagonals. Turn sides, start directions and wall sides
// are all indices into this order.
const std::array<Vector2, 8> CSearchPath::moveDir = {Vector2(1, 0),   Vector2(1, -1), Vector2(0, -1),
                                                     Vector2(-1, -1), Vector2(-1, 0), Vector2(-1, 1),
                                                     Vector2(0, 1),   Vector2(1, 1)};
// The four side cells come first, so a scan of four leaves out the diagonals. For these four,
// twice the index is the same direction's index in moveDir: entry 1 is (0, -1), which is
// moveDir[2].
const std::array<Vector2, 8> CSearchPath::maskDir = {Vector2(1, 0),  Vector2(0, -1), Vector2(-1, 0),
                                                     Vector2(0, 1),  Vector2(1, 1),  Vector2(1, -1),
                                                     Vector2(-1, 1), Vector2(-1, -1)};
const std::array<int32_t, 7> CSearchPath::indexQueue = {0, 1, 2, 3, -1, -2, -3};

namespace {
Vector2 UnitCell(ClientCharacter* unit) {
    const Vector3& p = unit->GetPosition();
    return Vector2(GameSceneManager::CHANGEPOSTOBLOCKGRID(p.x), GameSceneManager::CHANGEPOSTOBLOCKGRID(p.z));
}
// Wall keys of two blocked neighbours (see getAroundMask), and the keys of three.
int32_t TwoWallSide(int32_t key) {
    switch (key) {
        case 2:
            return 1;
        case 13:
            return 2;
        case 24:
            return 3;
        case 46:
            return 5;
        case 57:
            return 6;
        case 6:
            return 7;
        case 35:
            return 4;
        case 17:
            return 0;
        default:
            return -1;
    }
}
}  // namespace

CSearchPath::CSearchPath() {
    // No return follows the replacement here, so Init still sets the starting state after it.
    if (s_patch.IsPatched(kCtor)) [[unlikely]]
        s_patch.Call(kCtor, this);
    Init();
}

void CSearchPath::Init() {
    SEARCH_PATCH(kInit);
    m_iAnswerLenth = 0;
    // Together with a turn side of 0 this forgets the wall being followed: the next SetMoveInfo
    // takes the order's direction and the next wall picks a side again.
    m_bNeedResetTurnDir = true;
    m_bOppositeLastDir = false;
    m_iStepLenth = 4;
    m_iStartDirIndex = 0;
    m_iCurDirIndex = 0;
    m_iTurnDir = 0;
}

void CSearchPath::SetTryMoveDirection(Vector2 dir) {
    SEARCH_PATCH(kSetTryMoveDirection, dir);
    m_TryMoveDirection = dir;
}

void CSearchPath::SetMoveInfo(ClientCharacter* unit, Vector2 dir, Vector2 delta, int32_t stepLenth,
                              bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge) {
    SEARCH_PATCH(kSetMoveInfo, unit, dir, delta, stepLenth, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge);
    // A finished walk leaves m_iCurDirIndex at the direction of its last step, so both branches
    // bring it back level with m_iStartDirIndex.
    if (needResetDir(unit, delta, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge))
        m_iStartDirIndex = m_iCurDirIndex = checkStartDir(dir);
    else
        m_iCurDirIndex = m_iStartDirIndex;
    // Entry 0 is the start cell: a longer walk would write past the answer array.
    m_iStepLenth = stepLenth < kAnswerSize - 1 ? stepLenth : kAnswerSize - 1;
}

bool CSearchPath::FindPath(ClientCharacter* unit, bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge) {
    SEARCH_PATCH_R(bool, kFindPath, unit, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge);
    // Cleared ahead of the checks, so a refused search does not leave the previous path's length
    // behind.
    m_iAnswerLenth = 0;
    if (unit == nullptr || m_bOppositeLastDir) return false;
    return dfsFindPath(unit, UnitCell(unit), 0, m_iTurnDir, m_iStepLenth, false, bOnlyStaticBlock,
                       bOnlyTgaBlock, bOnlyEdge);
}

bool CSearchPath::getNeedResetTurnDir() {
    SEARCH_PATCH_R(bool, kgetNeedResetTurnDir);
    return m_bNeedResetTurnDir;
}

// The old direction is kept only while a side is chosen, delta is shorter than about 0.032 (its
// square is at most 0.001) and something blocked lies within two side steps of the unit.
bool CSearchPath::needResetDir(ClientCharacter* unit, Vector2 delta, bool bOnlyStaticBlock,
                               bool bOnlyTgaBlock, bool bOnlyEdge) {
    SEARCH_PATCH_R(bool, kneedResetDir, unit, delta, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge);
    if (m_iTurnDir == 0 || unit == nullptr) return true;
    if (delta.x * delta.x + delta.y * delta.y > 0.001f) return true;
    return getAroundCanNotMovePosNum(UnitCell(unit), true, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge) == 0;
}

// Picks a straight direction when one component outweighs the other by more than a third, else a
// diagonal. (0.9, 0.4) differs by 0.5 and gives 0; (0.8, 0.6) differs by 0.2 and gives 7. The
// difference is absolute, so the vector's length counts too. A zero vector ends at 3.
int32_t CSearchPath::checkStartDir(Vector2 dir) {
    SEARCH_PATCH_R(int32_t, kcheckStartDir, dir);
    const float d = std::fabs(dir.x) - std::fabs(dir.y);
    if (d > 0.33333334f) return dir.x > 0 ? 0 : 4;
    if (d < -0.33333334f) return dir.y > 0 ? 6 : 2;
    if (dir.x > 0) return dir.y > 0 ? 7 : 1;
    return dir.y > 0 ? 5 : 3;
}

int32_t CSearchPath::getAroundMask(Vector2 p, Vector2 toDir, int32_t& n, bool onlyFourDir,
                                   bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge) {
    if (s_patch.IsPatched(kgetAroundMask)) [[unlikely]] {
        int32_t side = 0;
        // Two results come back from a replacement, the side and n, so they are tied together.
        s_patch.Query(kgetAroundMask, std::tie(side, n), this, p, toDir, n, onlyFourDir, bOnlyStaticBlock,
                      bOnlyTgaBlock, bOnlyEdge);
        return side;
    }
    n = 0;
    int32_t key = 0;
    const int32_t count = onlyFourDir ? 4 : 8;
    for (int32_t i = 0; i < count; ++i) {
        if (!IsWalkable(p + maskDir[i], bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge)) {
            ++n;
            // Appends the direction as a decimal digit. A leading 0 vanishes: walls at 0, 2 and 4
            // make 24, just as walls at 2 and 4 do, so n has to be read along with the key.
            key = key * 10 + 2 * i;
        }
    }
    if (n == 2) {
        const int32_t side = TwoWallSide(key);
        if (side >= 1) return side;
    }
    if (n < 3) {
        // With no wall, one wall or two facing walls, the answer is a direction along the y or x
        // axis, its sign taken from toDir. Walls at 0 and 4 make key 4, and toDir (0, 1) then
        // gives 6, along the corridor.
        if (key == 0 || key == 4) return toDir.y > 0 ? 6 : 2;
        return toDir.x > 0 ? 0 : 4;
    }
    // Three walls give the middle one, the closed end: 0, 2 and 6 make 26 and give 0. Four walls
    // make 246 as well and give 4.
    switch (key) {
        case 26:
            return 0;
        case 24:
            return 2;
        case 246:
            return 4;
        case 46:
            return 6;
        default: {
            const int32_t side = TwoWallSide(key);
            return side >= 0 ? side : 0;
        }
    }
}

// Counts neighbours of p that are blocked or have a blocked side cell themselves. Since p is a
// side cell of its own side neighbours, a count of 0 also means that p is walkable.
int32_t CSearchPath::getAroundCanNotMovePosNum(Vector2 p, bool onlyFourDir, bool bOnlyStaticBlock,
                                               bool bOnlyTgaBlock, bool bOnlyEdge) {
    SEARCH_PATCH_R(int32_t, kgetAroundCanNotMovePosNum, p, onlyFourDir, bOnlyStaticBlock, bOnlyTgaBlock,
                   bOnlyEdge);
    int32_t count = 0;
    const int32_t around = onlyFourDir ? 4 : 8;
    for (int32_t i = 0; i < around; ++i) {
        const Vector2 q = p + maskDir[i];
        if (!IsWalkable(q, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge)) {
            ++count;
            continue;
        }
        int32_t n = 0;
        getAroundMask(q, maskDir[i], n, true, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge);
        if (n > 0) ++count;
    }
    return count;
}

bool CSearchPath::canWalk(Vector2 cur, Vector2 d, bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge) {
    SEARCH_PATCH_R(bool, kcanWalk, cur, d, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge);
    if (!IsWalkable(cur + d, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge)) return false;
    // A diagonal step also needs both cells it passes between, so the walk neither cuts a wall's
    // corner nor slips between cells of its own path. From (5, 5) by (1, -1) these are (6, 5) and
    // (5, 4).
    if (d.x == 0 || d.y == 0) return true;
    const Vector2 sideX(cur.x + d.x, cur.y), sideY(cur.x, cur.y + d.y);
    return IsWalkable(sideX, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge) &&
           IsWalkable(sideY, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge) && !hasVisied(sideX) &&
           !hasVisied(sideY);
}

bool CSearchPath::hasVisied(Vector2 p) {
    SEARCH_PATCH_R(bool, khasVisied, p);
    // Entries past m_iAnswerLenth are left from earlier searches and must not count as visited.
    const int32_t last = m_iAnswerLenth < kAnswerSize ? m_iAnswerLenth : kAnswerSize - 1;
    for (int32_t i = 0; i <= last; ++i)
        if (m_AnswerPath[i].exactlyEquals(p)) return true;
    return false;
}

// Wraps once, which is enough for a direction 0 to 7 moved by at most 3 either way: 9 becomes 1
// and -3 becomes 5.
int32_t CSearchPath::getDirIndex(int32_t i) {
    SEARCH_PATCH_R(int32_t, kgetDirIndex, i);
    if (i > 7) return i - 8;
    if (i < 0) return i + 8;
    return i;
}

void CSearchPath::checkTurnDir(Vector2 curDir, int32_t blockDir) {
    SEARCH_PATCH(kcheckTurnDir, curDir, blockDir);
    const Vector2 m = moveDir[static_cast<size_t>(blockDir) & 7u];
    // The sign of the cross product tells on which side of curDir the wall lies, and the turn goes
    // the other way. Heading (1, 0) with the wall at 1, (1, -1), gives -1, so 7, (1, 1), is tried
    // next. A wall straight ahead or behind gives 1.
    m_iTurnDir = m.y * curDir.x - m.x * curDir.y < 0 ? -1 : 1;
}

bool CSearchPath::dfsFindPath(ClientCharacter* unit, Vector2 cur, int32_t dirIndex, int32_t turn,
                              int32_t steps, bool turned, bool bOnlyStaticBlock, bool bOnlyTgaBlock,
                              bool bOnlyEdge) {
    SEARCH_PATCH_R(bool, kdfsFindPath, unit, cur, dirIndex, turn, steps, turned, bOnlyStaticBlock,
                   bOnlyTgaBlock, bOnlyEdge);
    if (steps <= 0) {
        m_iCurDirIndex = dirIndex;
        m_iTurnDir = turn;
        return true;
    }
    if (std::abs(m_iCurDirIndex - m_iStartDirIndex) == 4) {
        m_iCurDirIndex = dirIndex;
        return true;
    }
    // A side chosen here, when the walk meets its first wall.
    auto chooseTurn = [&](int32_t wallSide) {
        checkTurnDir(m_TryMoveDirection, wallSide);
        turn = m_iTurnDir;
        m_bNeedResetTurnDir = false;
        turned = true;
    };
    // While turn is 0 the four tries share one direction. A side chosen in one try takes effect in
    // the next: from direction 0 with turn 1 the order is 0, 1, 2, 3.
    for (int32_t k = 0; k < 4; ++k) {
        // The field is read anew: a replaced step may have moved it.
        const int32_t dir = getDirIndex(m_iCurDirIndex + indexQueue[k] * turn) & 7;
        const Vector2 next = cur + moveDir[dir];
        if (hasVisied(next)) continue;
        int32_t n = 0;
        const int32_t wallSide =
            getAroundMask(next, moveDir[dir], n, true, bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge);
        if (canWalk(cur, moveDir[dir], bOnlyStaticBlock, bOnlyTgaBlock, bOnlyEdge)) {
            // A walkable cell with two or more blocked sides is still refused, which keeps the
            // walk out of corners and corridors one cell wide. An odd wallSide means a corner,
            // which can choose the turn side; a corridor cannot.
            if (n < 2) {
                if (m_iAnswerLenth + 1 >= kAnswerSize) break;  // the answer array is full
                m_AnswerPath[++m_iAnswerLenth] = next;
                if (dfsFindPath(unit, next, dir, turn, steps - 1, turned, bOnlyStaticBlock, bOnlyTgaBlock,
                                bOnlyEdge))
                    return true;
                // The callee starts with at least one cell in the path and so succeeds even at a
                // dead end. This withdrawal matters when a replaced step answers false.
                --m_iAnswerLenth;
            } else if (!turned && (wallSide & 1) != 0 && m_bNeedResetTurnDir) {
                chooseTurn(wallSide);
            }
        } else if (!turned && m_bNeedResetTurnDir) {
            chooseTurn(wallSide);
        }
    }
    // A walk that gets stuck after its first cell counts as a shorter path; failure means that no
    // first step was possible.
    if (m_iAnswerLenth >= 1) {
        m_iTurnDir = turn;
        return true;
    }
    return false;
}

bool CSearchPath::IsWalkable(Vector2 cell, bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge) {
    // Written as a negated range test so that a NaN coordinate is refused too, before the casts to
    // integer.
    if (!(cell.x >= 0 && cell.y >= 0 && cell.x <= 511 && cell.y <= 511)) return false;
    return GameSceneManager::Instance()->IsCanWalk(
        GameSceneManager::CHANGEBLOCKGRIDTOPOS(static_cast<int32_t>(cell.x)),
        GameSceneManager::CHANGEBLOCKGRIDTOPOS(static_cast<int32_t>(cell.y)), bOnlyStaticBlock, bOnlyTgaBlock,
        bOnlyEdge);
}

}  // namespace Saroq
