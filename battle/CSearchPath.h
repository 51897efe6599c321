#pragma once
// The detour search of a move order: not a shortest path, but a short greedy walk along walls
// over the 8-connected walk grid, at most a few cells long, that starts in the order's direction
// and turns toward one side when it meets a wall. The side is chosen at the first wall met after
// Init and kept until the next Init, so repeated orders in the same direction keep following the
// same wall. Each unit's steering state owns one.
//
// Coordinates are cells held as floats: x is the cell of world x, y the cell of world z. A cell is
// walkable when the battle map's point walk test answers true at its centre; a cell outside the
// 512 x 512 grid never is (the point test would fold cell -1 onto cell 0).
#include <array>
#include <cstdint>

#include "engine/Vector2.h"
#include "lua/LuaPatch.h"

class ClientCharacter;

namespace Saroq {

class CSearchPath {
public:
    static constexpr int32_t TOTAL_DIR = 8;
    // Room of the answer array: entry 0 is the start cell, so a search adds at most 9 cells.
    static constexpr int32_t kAnswerSize = 10;

    CSearchPath();

    void Init();
    void SetTryMoveDirection(Vector2 dir);
    // Keeps the start direction of the previous order when it still applies, else starts from the
    // order's direction; the step length is capped to what the answer array holds.
    void SetMoveInfo(ClientCharacter* unit, Vector2 dir, Vector2 delta, int32_t stepLenth,
                     bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge);
    // The search from the unit's cell; the way's cells land in m_AnswerPath[1..m_iAnswerLenth].
    bool FindPath(ClientCharacter* unit, bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge);
    bool getNeedResetTurnDir();

    // The steps of the search.
    bool needResetDir(ClientCharacter* unit, Vector2 delta, bool bOnlyStaticBlock, bool bOnlyTgaBlock,
                      bool bOnlyEdge);
    int32_t checkStartDir(Vector2 dir);
    // The direction index of the side where p's walls are; n is the number of blocked neighbours.
    int32_t getAroundMask(Vector2 p, Vector2 toDir, int32_t& n, bool onlyFourDir, bool bOnlyStaticBlock,
                          bool bOnlyTgaBlock, bool bOnlyEdge);
    int32_t getAroundCanNotMovePosNum(Vector2 p, bool onlyFourDir, bool bOnlyStaticBlock, bool bOnlyTgaBlock,
                                      bool bOnlyEdge);
    bool canWalk(Vector2 cur, Vector2 d, bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge);
    bool hasVisied(Vector2 p);
    int32_t getDirIndex(int32_t i);
    void checkTurnDir(Vector2 curDir, int32_t blockDir);
    bool dfsFindPath(ClientCharacter* unit, Vector2 cur, int32_t dirIndex, int32_t turn, int32_t steps,
                     bool turned, bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge);

    // The cell's walk test (not a replacement slot: the map's own test has one).
    static bool IsWalkable(Vector2 cell, bool bOnlyStaticBlock, bool bOnlyTgaBlock, bool bOnlyEdge);

    static const std::array<Vector2, 8> moveDir;
    static const std::array<Vector2, 8> maskDir;
    static const std::array<int32_t, 7> indexQueue;

    std::array<Vector2, kAnswerSize> m_AnswerPath{};
    int32_t m_iAnswerLenth = 0;
    Vector2 m_TryMoveDirection;
    int32_t m_iStepLenth = 4;
    int32_t m_iStartDirIndex = 0;
    int32_t m_iCurDirIndex = 0;
    int32_t m_iTurnDir = 0;
    bool m_bNeedResetTurnDir = true;
    bool m_bOppositeLastDir = false;  // no operation sets it

    enum Op {
        kCtor,
        kInit,
        kSetTryMoveDirection,
        kSetMoveInfo,
        kFindPath,
        kgetNeedResetTurnDir,
        kneedResetDir,
        kcheckStartDir,
        kgetAroundMask,
        kgetAroundCanNotMovePosNum,
        kcanWalk,
        khasVisied,
        kgetDirIndex,
        kcheckTurnDir,
        kdfsFindPath,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.CSearchPath",
                                          ".ctor",
                                          "Init",
                                          "SetTryMoveDirection",
                                          "SetMoveInfo",
                                          "FindPath",
                                          "getNeedResetTurnDir",
                                          "needResetDir",
                                          "checkStartDir",
                                          "getAroundMask",
                                          "getAroundCanNotMovePosNum",
                                          "canWalk",
                                          "hasVisied",
                                          "getDirIndex",
                                          "checkTurnDir",
                                          "dfsFindPath"};
};

}  // namespace Saroq
