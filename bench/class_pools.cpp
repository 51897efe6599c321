// Pooled records against plain allocation: a Get/Release pair should cost no more than a
// new/delete pair of the same record, and ids should come cheaply from a generator.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/ClassObjPool.h"
#include "core/IDHelper.h"

namespace {

class Record : public PooledClassObject {
public:
    void OnInit() override { value = 1; }
    void OnRelease() override { value = 0; }
    int value = 0;
    char payload[96] = {};
};

void BM_NewDelete(benchmark::State& state) {
    for (auto _ : state) {
        auto* r = new Record();
        r->OnInit();
        benchmark::DoNotOptimize(r);
        r->OnRelease();
        delete r;
    }
}
BENCHMARK(BM_NewDelete);

void BM_PoolGetRelease(benchmark::State& state) {
    ClassObjPoolBase::Dispose();
    for (auto _ : state) {
        Record* r = ClassObjPool<Record>::Get();
        benchmark::DoNotOptimize(r);
        r->Release();
    }
    ClassObjPoolBase::Dispose();
}
BENCHMARK(BM_PoolGetRelease);

void BM_IdGetUnregister(benchmark::State& state) {
    IDHelper ids(0xFFFF);
    for (int i = 0; i < 1000; ++i) ids.GetID();  // a typical number of live handles
    for (auto _ : state) {
        uint32_t id = ids.GetID();
        benchmark::DoNotOptimize(id);
        ids.UnRegister(id);
    }
}
BENCHMARK(BM_IdGetUnregister);

}  // namespace
