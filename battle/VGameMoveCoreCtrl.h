#pragma once
// Walks one polyline of ground points at a given speed. The path follower keeps two: the path
// the unit takes and the same points replayed from the server's position, to measure how far the
// unit is behind. Points are ground (x, y) values standing for world (x, z).
#include <cstdint>

#include "core/PooledPart.h"
#include "battle/SStep.h"
#include "engine/Vector2.h"
#include "lua/LuaPatch.h"

class ClientCharacter;

namespace Saroq {

class VGameMoveCoreCtrl : public PooledPart {
public:
    explicit VGameMoveCoreCtrl(ClientCharacter* player);

    int GetSize();
    Vector2 GetPos();
    void SetPos(float x, float y);
    // The first point, or the position when no point is left.
    Vector2 GetCurTar();
    bool IsReached();
    void Clear();
    void ClearLength();
    void PushStep(float x, float y);
    // Keeps only the newest point: the first point is replaced, the running length is not changed.
    void PushPlayerControlMonsterStep(float x, float y);
    // One frame of walking at fSpeed (world units per second) over the frame's scaled delta;
    // answers the new position. The out values are written only when a point is left.
    Vector2 ApplyMove(float fSpeed, bool& bReachNode, double& tempGetMoveDis, double& past);
    // The owning unit's frame stamp, epoch milliseconds (0 before its first update).
    double MoveGetGameFrameTime();
    void UpdateLastMoveTime();
    void InitLastMove();
    double GetLastMoveTime();

    // Kept for script replacements; nothing native calls them.
    void CaluLength();
    void SetPingDelay(float fPing);
    void PushMonsterStep(float x, float y);
    float GetResidueLength();

    enum Op {
        kCtor,
        kGetSize,
        kGetPos,
        kSetPos,
        kGetCurTar,
        kIsReached,
        kClear,
        kClearLength,
        kPushStep,
        kPushPlayerControlMonsterStep,
        kApplyMove,
        kMoveGetGameFrameTime,
        kUpdateLastMoveTime,
        kInitLastMove,
        kGetLastMoveTime,
        kCaluLength,
        kSetPingDelay,
        kPushMonsterStep,
        kGetResidueLength,
    };
    static inline LuaPatchTableOf s_patch{"Saroq.VGameMoveCoreCtrl",
                                          ".ctor",
                                          "GetSize",
                                          "GetPos",
                                          "SetPos",
                                          "GetCurTar",
                                          "IsReached",
                                          "Clear",
                                          "ClearLength",
                                          "PushStep",
                                          "PushPlayerControlMonsterStep",
                                          "ApplyMove",
                                          "MoveGetGameFrameTime",
                                          "UpdateLastMoveTime",
                                          "InitLastMove",
                                          "GetLastMoveTime",
                                          "CaluLength",
                                          "SetPingDelay",
                                          "PushMonsterStep",
                                          "GetResidueLength"};

    StepList m_listMove;
    Vector2 m_vPos;
    Vector2 m_vStartPos;
    Vector2 m_vDist;
    float m_fLenToTar = 0;
    uint32_t m_dwStartMove = 0;
    double m_fLastMove = 0;
    float m_dwPingDelay = 0;
    ClientCharacter* m_player = nullptr;

private:
    void Append(float x, float y) { m_listMove.push_back(SStep(movetype_normal, Vector3(), Vector2(x, y))); }
};

}  // namespace Saroq
