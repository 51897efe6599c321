// Network hot paths against baselines measured in the same run:
//   scrambler both ways on 64 MB vs memcpy of the same bytes (target: at least 1/3 of memcpy);
//   cutting and dispatching 1,000,000 small frames to a native handler (target: > 2 M/s), with
//   a plain loop over the same frames as baseline;
//   one typed field read and write vs a raw 4-byte load and store.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "net/ByteStreamBuff.h"
#include "net/DataBuffer.h"
#include "net/MessageCenter.h"
#include "net/ReadSteamBuff.h"
#include "net/StreamScrambler.h"
#include "net/WriteSteamBuff.h"
#include "tools/lib-netserver/TestNetServer.h"

namespace {

constexpr size_t kBig = 64u << 20;

std::vector<uint8_t>& Source() {
    static std::vector<uint8_t> v = [] {
        std::vector<uint8_t> b(kBig);
        std::mt19937 rng(1);
        for (auto& x : b) x = static_cast<uint8_t>(rng());
        return b;
    }();
    return v;
}

void BM_Memcpy64MB(benchmark::State& state) {
    auto& src = Source();
    std::vector<uint8_t> dst(kBig);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), kBig);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
}
BENCHMARK(BM_Memcpy64MB)->Unit(benchmark::kMillisecond);

void BM_Scramble64MB(benchmark::State& state) {
    std::vector<uint8_t> buf = Source();
    uint8_t key = 0xA5;
    for (auto _ : state) {
        StreamScrambler::Scramble(buf.data(), buf.size(), key);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
}
BENCHMARK(BM_Scramble64MB)->Unit(benchmark::kMillisecond);

void BM_Unscramble64MB(benchmark::State& state) {
    std::vector<uint8_t> buf = Source();
    uint8_t key = 0xA5;
    for (auto _ : state) {
        StreamScrambler::Unscramble(buf.data(), buf.size(), key);
        benchmark::DoNotOptimize(buf.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBig));
}
BENCHMARK(BM_Unscramble64MB)->Unit(benchmark::kMillisecond);

// 1,000,000 frames of 8-byte bodies, as one receive stream.
constexpr int kFrames = 1'000'000;
const std::vector<uint8_t>& FrameStream() {
    static std::vector<uint8_t> s = [] {
        std::vector<uint8_t> out;
        out.reserve(kFrames * 19);
        for (int i = 0; i < kFrames; ++i) {
            auto f = netserver::EncodeFrame({static_cast<uint32_t>(i), 100, 0, {1, 2, 3, 4, 5, 6, 7, 8}});
            out.insert(out.end(), f.begin(), f.end());
        }
        return out;
    }();
    return s;
}

// The receive thread's work (40,960-byte reads appended, frames cut and posted) and the main
// thread's pass (a read buffer per message, handed to a native handler that reads a field),
// one pass per read as if every read landed in its own frame.
void BM_CutAndDispatch(benchmark::State& state) {
    const auto& stream = FrameStream();
    MessageCenter* hub = MessageCenter::Instance();
    hub->RegNetMessageProcesser(7);
    uint64_t sum = 0;
    auto handler =
        Callback_NetMessage_Handle::FromOwner(&sum, [&sum](ByteStreamBuff* b) { sum += b->GetUInt32(); });
    hub->addObsever(100, handler, 7);
    for (auto _ : state) {
        DataBuffer buffer(1024);
        sSocketData rec;
        for (size_t at = 0; at < stream.size(); at += 40960) {
            size_t n = std::min<size_t>(40960, stream.size() - at);
            buffer.AddBuffer(stream.data() + at, static_cast<int32_t>(n));
            while (buffer.GetData(rec)) {
                sEvent_NetMessageData ev;
                ev._eventType = rec._protocallType;
                ev._eventData = std::move(rec._data);
                ev._headData = rec._head;
                MessageCenter::PostMessage(std::move(ev), 7);
            }
            hub->OnUpdate(0);
        }
    }
    hub->removeObserver(100, handler, 7);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CutAndDispatch)->Unit(benchmark::kMillisecond);

// Baseline: walk the same frames by their length fields and read the same field, no buffers.
void BM_CutAndDispatchBaseline(benchmark::State& state) {
    const auto& stream = FrameStream();
    uint64_t sum = 0;
    for (auto _ : state) {
        for (size_t at = 0; at + 11 <= stream.size();) {
            uint32_t total, v;
            std::memcpy(&total, stream.data() + at, 4);
            std::memcpy(&v, stream.data() + at + 11, 4);
            sum += v;
            at += total;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_CutAndDispatchBaseline)->Unit(benchmark::kMillisecond);

void BM_ReadField(benchmark::State& state) {
    ReadSteamBuff r(MakeBytes(std::vector<uint8_t>(4096, 7)));
    uint64_t sum = 0;
    for (auto _ : state) {
        if (r.ReadPosition() + 4 > r.GetDataCount()) r.Reset();
        sum += r.GetUInt32();
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ReadField);

void BM_ReadFieldBaseline(benchmark::State& state) {
    std::vector<uint8_t> bytes(4096, 7);
    size_t at = 0;
    uint64_t sum = 0;
    for (auto _ : state) {
        if (at + 4 > bytes.size()) at = 0;
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        benchmark::DoNotOptimize(bytes.data());
        at += 4;
        sum += v;
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ReadFieldBaseline);

void BM_WriteField(benchmark::State& state) {
    WriteSteamBuff* w = WriteSteamBuff::Get();
    int n = 0;
    for (auto _ : state) {
        if (++n == 1024) {
            w->Close();
            w = WriteSteamBuff::Get();
            n = 0;
        }
        w->AddUInt32(0x12345678u);
    }
    w->Close();
}
BENCHMARK(BM_WriteField);

void BM_WriteFieldBaseline(benchmark::State& state) {
    std::vector<uint8_t> out;
    int n = 0;
    for (auto _ : state) {
        if (++n == 1024) {
            out = std::vector<uint8_t>();
            n = 0;
        }
        uint32_t v = 0x12345678u;
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        out.insert(out.end(), b, b + 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WriteFieldBaseline);

}  // namespace
