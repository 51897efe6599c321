// Core helpers against their baselines, measured in the same run:
//   game-data table from JSON      vs  a bare RapidJSON DOM parse of the same text (target <= 1.5x)
//   masked-word trie over 1 MB     vs  one pass converting the text to UTF-16 (the floor of any scan)
//   MD5 of 64 MB                   vs  nettle's own update loop
//   raw inflate of 64 MB           vs  zlib's own inflate loop
#include <benchmark/benchmark.h>
#include <nettle/md5.h>
#include <rapidjson/document.h>
#include <zlib.h>

#include <random>
#include <string>

#include "core/DataConfigManager.h"
#include "core/TextEncoding.h"
#include "core/Tool.h"
#include "core/TrieFilter.h"
#include "engine/Engine.h"

namespace {

// Runs each helper and its baseline over the same input, which a function-local static builds once
// and later benchmarks reuse. The JSON text feeds the table load and the DOM parse, the trie input
// feeds the replace and the UTF-16 conversion, and the 64 MB blob feeds both hashes and, once
// compressed, both inflate loops. Inputs are fetched before the timed loops, so building them is
// not measured. Fixed random seeds keep the data the same from run to run, and throughput is
// counted in bytes of plain, uncompressed input.
const std::string& StatusJson() {
    static const std::string json = [] {
        std::string s = "[";
        for (int i = 0; i < 10000; ++i) {
            if (i) s += ',';
            // Three rows in a row share an ID and differ in level, so each pair of ID and level is
            // unique. Row 4 gets ID 1001 and level 2; the last row, 9999, gets ID 4333 and level
            // 1.
            const std::string id = std::to_string(1000 + i / 3), lv = std::to_string(1 + i % 3);
            s +=
                R"({"nStatusID":)" + id + R"(,"nLevel":)" + lv +
                R"(,"bCanOverlap":true,"strEffectType":[1,2,3],"strStatusEffect":"effect/status_)" + id +
                R"(","dwStatusKeepTime":5000,"nCounts":1,"nEffectParent":2,"nStatusAnimOneShot":0,)"
                R"("bPlayEffectAndAnimEachUpdate":0,"nIsHoldOn":0,"nClientEffect":[1,3,33],)"
                R"("strStatusAnim":"stun","effectParam":[0.5,1.25,3],)"
                R"("nIndex1":7,"nPercent1":20,"nTransformValue1":0,"nIndex2":0,"nPercent2":0,"nTransformValue2":0,)"
                R"("nIndex3":0,"nPercent3":0,"nTransformValue3":0,"nIndex4":0,"nPercent4":0,"nTransformValue4":0,)"
                R"("nIndex5":0,"nPercent5":0,"nTransformValue5":0,"strStatusEffectEnd":"effect/end",)"
                R"("strSkillChangeCut":{"sPArrs":[{"a":1,"b":2}]},"bShowIcon":1,"nIfStatusAdvantageous":0,)"
                R"("strSkillChangeStart":{"sPArrs":[]},"nNeedtoSave":0,"strSkillChangeEnd":{"sPArrs":[]},)"
                R"("strAnimChange":"run;walk|idle;stand","nChangeRunStep":-0.5,"bForceRefrash":false})";
        }
        return s + "]";
    }();
    return json;
}

void BM_DataTable_AddConfigs(benchmark::State& state) {
    const std::string& json = StatusJson();
    Engine::reset();
    Saroq::DataConfigManager& m = *Saroq::DataConfigManager::Instance();
    for (auto _ : state) {
        m.AddConfigs("dicStatusListData", json);
        // Reads back the first row, ID 1000 at level 1, so the loaded table is used. This one
        // lookup is inside the measured time.
        benchmark::DoNotOptimize(m.GetConfigJsonData_dicStatusListData(1000, 1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_DataTable_AddConfigs)->Unit(benchmark::kMillisecond);

void BM_Baseline_RapidJsonDom(benchmark::State& state) {
    const std::string& json = StatusJson();
    for (auto _ : state) {
        // A new document each pass puts its allocation and release into the measured time as well.
        rapidjson::Document d;
        d.Parse(json.data(), json.size());
        benchmark::DoNotOptimize(d.IsArray());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * json.size()));
}
BENCHMARK(BM_Baseline_RapidJsonDom)->Unit(benchmark::kMillisecond);

// Keeps the filter together with a text drawn from the same characters as its words.
struct TrieInput {
    TrieFilter filter;
    std::string text;
};

const TrieInput& Trie() {
    static const TrieInput in = [] {
        TrieInput t;
        // Words and text draw from this one generator in turn, so changing the number or order of
        // draws changes all the data after that point.
        std::mt19937 rng(42);
        const char16_t base = u'\u4E00';
        for (int w = 0; w < 5000; ++w) {
            std::u16string word;
            // Gives lengths from 2 to 5 characters. Words are drawn independently, so the same
            // word can come up twice with different values.
            int len = 2 + static_cast<int>(rng() % 4);
            for (int k = 0; k < len; ++k) word += static_cast<char16_t>(base + rng() % 800);
            t.filter.AddKey(std::u16string_view(word), w);
        }
        // The 800 characters from U+4E00 on take 3 bytes each in UTF-8, hence the factor 3 in the
        // loop. It stops at 349,526 characters, which is 1,048,578 bytes, just over 1 MB.
        std::u16string text;
        while (text.size() * 3 < (1u << 20)) text += static_cast<char16_t>(base + rng() % 800);
        t.text = TextEncoding::Utf16ToUtf8(text);
        return t;
    }();
    return in;
}

void BM_Trie_Replace1MB(benchmark::State& state) {
    const TrieInput& t = Trie();
    // The filter and the text are const, so every pass starts from the same unmasked text.
    for (auto _ : state) benchmark::DoNotOptimize(t.filter.Replace(t.text, u'*'));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.text.size()));
}
BENCHMARK(BM_Trie_Replace1MB)->Unit(benchmark::kMillisecond);

// The letter x is outside the range the words are drawn from, so no word can even begin to match.
// At one byte each, this text has about three times as many characters as the replace text, so the
// two byte rates do not compare per character.
void BM_Trie_HasMaskWordClean1MB(benchmark::State& state) {
    // A text with no masked word: the whole text is scanned.
    static const std::string clean(1u << 20, 'x');
    const TrieInput& t = Trie();
    for (auto _ : state) benchmark::DoNotOptimize(t.filter.HasMaskWord(clean));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * clean.size()));
}
BENCHMARK(BM_Trie_HasMaskWordClean1MB)->Unit(benchmark::kMillisecond);

void BM_Baseline_Utf16Convert1MB(benchmark::State& state) {
    const TrieInput& t = Trie();
    for (auto _ : state) benchmark::DoNotOptimize(TextEncoding::Utf8ToUtf16(t.text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * t.text.size()));
}
BENCHMARK(BM_Baseline_Utf16Convert1MB)->Unit(benchmark::kMillisecond);

const std::string& Blob64() {
    static const std::string blob = [] {
        std::string s(64u << 20, '\0');
        std::mt19937 rng(7);
        // The literal has 17 characters, so the remainder never reaches its terminating zero.
        // Seventeen equally likely values carry about 4.1 bits each, so compression can at best
        // roughly halve the blob.
        for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>("abcdefghij klmno\n"[rng() % 17]);
        return s;
    }();
    return blob;
}

void BM_Tool_MD5_64MB(benchmark::State& state) {
    const std::string& b = Blob64();
    for (auto _ : state) benchmark::DoNotOptimize(Tool::MD5Hex(b));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}
BENCHMARK(BM_Tool_MD5_64MB)->Unit(benchmark::kMillisecond);

void BM_Baseline_NettleMD5_64MB(benchmark::State& state) {
    const std::string& b = Blob64();
    for (auto _ : state) {
        // The context carries running state, so each pass needs a fresh one to hash the blob from
        // the start.
        md5_ctx ctx;
        md5_init(&ctx);
        md5_update(&ctx, b.size(), reinterpret_cast<const uint8_t*>(b.data()));
        uint8_t d[MD5_DIGEST_SIZE];
        md5_digest(&ctx, MD5_DIGEST_SIZE, d);
        benchmark::DoNotOptimize(d);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * b.size()));
}
BENCHMARK(BM_Baseline_NettleMD5_64MB)->Unit(benchmark::kMillisecond);

const Tool::Bytes& Deflated64() {
    // Builds the blob too if no earlier benchmark has, so this works in whatever order or
    // selection the benchmarks run.
    static const Tool::Bytes z = Tool::Zip(Tool::Bytes(Blob64().begin(), Blob64().end()));
    return z;
}

void BM_Tool_Inflate_64MB(benchmark::State& state) {
    const Tool::Bytes& z = Deflated64();
    for (auto _ : state) benchmark::DoNotOptimize(Tool::DecompressBytes(z, 0));
    // Counts the bytes that come out, not the compressed bytes read, to match the baseline below.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Blob64().size()));
}
BENCHMARK(BM_Tool_Inflate_64MB)->Unit(benchmark::kMillisecond);

void BM_Baseline_ZlibInflate_64MB(benchmark::State& state) {
    const Tool::Bytes& z = Deflated64();
    // The size is known beforehand, so one buffer serves all passes and its allocation stays out
    // of the timing.
    std::vector<uint8_t> out(Blob64().size());
    for (auto _ : state) {
        // Zeroing matters: inflateInit2 reads the allocator fields, and null there selects zlib's
        // own allocator.
        z_stream zs{};
        // Negative window bits mean raw deflate data with no zlib header or checksum; 15 allows
        // the full 32 KB window.
        inflateInit2(&zs, -15);
        // The cast only satisfies zlib's non-const pointer type; inflate does not write to its
        // input.
        zs.next_in = const_cast<Bytef*>(z.data());
        zs.avail_in = static_cast<uInt>(z.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        // One call is enough because all the input is present and the output has room for the
        // whole result. Any code other than Z_STREAM_END means the stream did not finish.
        int rc = inflate(&zs, Z_FINISH);
        // Frees zlib's state before the result is checked, so a failed pass releases it too.
        inflateEnd(&zs);
        if (rc != Z_STREAM_END) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Blob64().size()));
}
BENCHMARK(BM_Baseline_ZlibInflate_64MB)->Unit(benchmark::kMillisecond);

}  // namespace
