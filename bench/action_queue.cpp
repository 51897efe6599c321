// A unit's frame step on its action queue against the bare container work of the same rotation,
// measured in the same run. The queue holds entries that are not due yet, so each of the step's
// two looks moves the head to the back (the common case while hits wait for their hit point).
//   BM_DequeRotate      baseline: two pop-front/push-back pairs on a std::deque of pointers
//   BM_QueueFrameStep   two PopNextAction calls on a CActionQueue of pooled entries
// What the queue promises: a step that allocates nothing (counter "allocs", per iteration) and
// costs the same whatever the queue's length.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <new>

#include "core/TimeManager.h"
#include "units/CActionQueue.h"
#include "units/SAction.h"

#include "bench/AllocationCounter.h"

namespace {

void BM_DequeRotate(benchmark::State& state) {
    std::deque<void*> q;
    static int slots[1024];
    for (int i = 0; i < state.range(0); ++i) q.push_back(&slots[i]);
    const size_t before = AllocationCounter::Count();
    for (auto _ : state) {
        for (int look = 0; look < 2; ++look) {
            void* head = q.front();
            q.pop_front();
            benchmark::DoNotOptimize(head);
            q.push_back(head);
        }
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCounter::Count() - before),
                                                  benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DequeRotate)->Arg(4)->Arg(64)->Arg(1024);

void BM_QueueFrameStep(benchmark::State& state) {
    TimeManager::Instance()->m_uAccTime = 1000;
    CActionQueue q;
    for (int i = 0; i < state.range(0); ++i) {
        SBeAttacked* hit = SBeAttacked::Get();
        hit->SkillID = static_cast<uint32_t>(i);
        q.Push_BeAttacked(hit, static_cast<uint64_t>(i), "hit", 100000, false);
    }
    const size_t before = AllocationCounter::Count();
    for (auto _ : state) {
        for (int look = 0; look < 2; ++look) {
            SAction* a = nullptr;
            benchmark::DoNotOptimize(q.PopNextAction(a));
        }
    }
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(AllocationCounter::Count() - before),
                                                  benchmark::Counter::kAvgIterations);
    q.Clear();
}
BENCHMARK(BM_QueueFrameStep)->Arg(4)->Arg(64)->Arg(1024);

}  // namespace
