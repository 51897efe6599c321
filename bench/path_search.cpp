// The move order's path search on a 512 x 512 walk mask drawn as a maze, against a plain
// breadth-first search over the same grid with the same cell test, interleaved in one benchmark:
//   BM_PathSearchMazeVsBreadthFirst: each iteration runs the detour search of a worst-case order
//   (the unit in a maze corridor, the order's way into a wall, every level trying all four turns)
//   and then a breadth-first search from the same cell to the maze's far corner. Counters:
//   search_us and bfs_us (mean per run) and ratio = search / bfs. Goal: the search under 2 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <vector>

#include "battle/CSearchPath.h"
#include "battle/GameSceneManager.h"
#include "engine/Engine.h"
#include "engine/Texture.h"
#include "units/ClientCharacterManager.h"
#include "units/ClientRole.h"

namespace {

using Saroq::CSearchPath;

// A wall on every third cell row x, each with one gap at alternating ends: a serpentine corridor
// two cells wide through the whole grid, so the breadth-first search visits every open cell.
bool MazeWall(int cellX, int cellZ) {
    if (cellX % 3 != 2) return false;
    const bool gapAtEnd = (cellX / 3) % 2 == 0;
    return gapAtEnd ? cellZ != 511 : cellZ != 0;
}

GameSceneManager* Maze() {
    static GameSceneManager* map = [] {
        Engine::reset();
        GameSceneManager* m = GameSceneManager::Instance();
        // Pixel (x, y from the bottom) is the cell of column z = x, row x = 511 - y.
        auto* w = new Texture2D("maze", 512, 512);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                w->setPixel(x, y, MazeWall(511 - y, x) ? Color32(0, 0, 0, 7) : Color32(0, 0, 0, 0));
        m->OnBlockLoaded("walk", w);
        auto* e = new Texture2D("edge", 512, 512);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x) e->setPixel(x, y, Color32(0, 0, 0, 0));
        m->OnEdgeLoaded("edge", e);
        Object::destroyImmediate(w);
        Object::destroyImmediate(e);
        return m;
    }();
    return map;
}

// Cells reached from (x, z) by 4-connected steps, every cell tested as the search tests it.
int BreadthFirst(int x0, int z0, int x1, int z1) {
    std::vector<int> dist(512 * 512, -1);
    std::deque<int> open;
    dist[x0 * 512 + z0] = 0;
    open.push_back(x0 * 512 + z0);
    static const int dx[] = {1, 0, -1, 0}, dz[] = {0, 1, 0, -1};
    while (!open.empty()) {
        const int c = open.front();
        open.pop_front();
        const int x = c / 512, z = c % 512;
        if (x == x1 && z == z1) return dist[c];
        for (int k = 0; k < 4; ++k) {
            const int nx = x + dx[k], nz = z + dz[k];
            if (nx < 0 || nz < 0 || nx > 511 || nz > 511 || dist[nx * 512 + nz] >= 0) continue;
            if (!CSearchPath::IsWalkable(Vector2(nx, nz), true, false, false)) continue;
            dist[nx * 512 + nz] = dist[c] + 1;
            open.push_back(nx * 512 + nz);
        }
    }
    return -1;
}

void BM_PathSearchMazeVsBreadthFirst(benchmark::State& state) {
    Maze();
    ClientRole* unit = ClientCharacterManager::Instance()->GetMainRole();
    // In the first corridor (rows 0 and 1), beside the wall of row 2, ordered across the walls.
    unit->SetPosition(GameSceneManager::CHANGEBLOCKGRIDTOPOS(1), 0,
                      GameSceneManager::CHANGEBLOCKGRIDTOPOS(100));
    CSearchPath search;
    if (!CSearchPath::IsWalkable(Vector2(1, 100), true, false, false) ||
        CSearchPath::IsWalkable(Vector2(2, 100), true, false, false)) {
        state.SkipWithError("the maze is not on the map");
        return;
    }
    const Vector2 dir = Vector2(1, 0.2f).normalized();
    double searchNs = 0, bfsNs = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        search.Init();
        search.SetTryMoveDirection(dir);
        search.SetMoveInfo(unit, dir, dir, 7, true, false, false);
        search.m_AnswerPath[0] = Vector2(1, 100);
        benchmark::DoNotOptimize(search.FindPath(unit, true, false, false));
        const auto t1 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(BreadthFirst(1, 100, 510, 511));
        const auto t2 = std::chrono::steady_clock::now();
        searchNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        bfsNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
        ++runs;
    }
    if (runs > 0) {
        state.counters["search_us"] = searchNs / runs / 1000.0;
        state.counters["bfs_us"] = bfsNs / runs / 1000.0;
        state.counters["ratio"] = searchNs / bfsNs;
        state.counters["way_cells"] = search.m_iAnswerLenth;
    }
}
BENCHMARK(BM_PathSearchMazeVsBreadthFirst)->Unit(benchmark::kMillisecond);

}  // namespace
