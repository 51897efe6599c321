// Parsing a hero-sized ".x2" file (60 bones, 1,200 frames, 6,000 vertices, two chunks) against a
// memcpy of its bytes, and the model's memory against the file size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "model_format/VornMdx.h"
#include "model_format/Xfile.h"
#include "tools/lib-x2writer/X2Writer.h"

// Counts heap bytes in use so a benchmark can report the peak of a parse.
#include "bench/AllocationCounter.h"

namespace {

const std::vector<uint8_t>& HeroBytes() {
    static const std::vector<uint8_t> bytes = X2Writer::Write(X2Writer::HeroModel());
    return bytes;
}

void Parse(const std::vector<uint8_t>& bytes) {
    XFILE::Reader::CVornMdx model;
    XFILE::Reader::CVornMdx::LoadFromXFile(bytes, model);
    benchmark::DoNotOptimize(model.m_skeleton.get());
}

void BM_MemcpyHeroFile(benchmark::State& state) {
    const auto& bytes = HeroBytes();
    std::vector<uint8_t> copy(bytes.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_MemcpyHeroFile);

void BM_ParseHeroFile(benchmark::State& state) {
    const auto& bytes = HeroBytes();
    for (auto _ : state) Parse(bytes);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));

    // The baseline of the same run, measured here too so the ratio is reported beside the parse.
    std::vector<uint8_t> copy(bytes.size());
    using Clock = std::chrono::steady_clock;
    constexpr int kReps = 200;
    auto t0 = Clock::now();
    for (int i = 0; i < kReps; ++i) {
        std::memcpy(copy.data(), bytes.data(), bytes.size());
        benchmark::ClobberMemory();
    }
    const double memcpyNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / kReps;
    t0 = Clock::now();
    for (int i = 0; i < 20; ++i) Parse(bytes);
    const double parseNs = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / 20;
    state.counters["parse_ms"] = parseNs / 1e6;
    state.counters["parse_vs_memcpy"] = parseNs / memcpyNs;

    // Memory: peak while parsing and what the finished model keeps, against the file size.
    const long long before = AllocationCounter::Live();
    AllocationCounter::ResetPeak();
    {
        XFILE::Reader::CVornMdx model;
        XFILE::Reader::CVornMdx::LoadFromXFile(bytes, model);
        state.counters["model_bytes_vs_file"] =
            double(AllocationCounter::Live() - before) / double(bytes.size());
    }
    state.counters["peak_bytes_vs_file"] = double(AllocationCounter::Peak() - before) / double(bytes.size());
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_ParseHeroFile)->Unit(benchmark::kMillisecond);

}  // namespace
