// Text layout: 1,000 characters of rich text through the text generator against a plain loop
// that places one quad per character from the same glyph advances.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Font.h"
#include "engine/TextGenerator.h"
#include "engine/VertexHelper.h"

namespace {

Font* LoadFont() {
    std::ifstream in(std::string(GC_FIXTURES_DIR) + "/fonts/DejaVuSans.ttf", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return Font::fromBytes("DejaVuSans", ss.str());
}

// The same text without markup, as code points: what the plain loop walks.
std::vector<uint32_t> Visible(const std::string& rich) {
    std::vector<uint32_t> out;
    bool inTag = false;
    for (char c : rich) {
        if (c == '<') inTag = true;
        if (!inTag) out.push_back(static_cast<unsigned char>(c));
        if (c == '>') inTag = false;
    }
    return out;
}

// Chat-like rich text of about 1,000 characters as shown (markup not counted): words, colour, size, bold and
// link tags.
std::string RichText() {
    std::string s;
    int words = 0;
    while (Visible(s).size() < 1000) {
        switch (words++ % 5) {
            case 0:
                s += "<color=#ffcc00>gold</color> ";
                break;
            case 1:
                s += "<b>Hero</b> ";
                break;
            case 2:
                s += "<size=28>big</size> ";
                break;
            case 3:
                s += "<a href=item_12>link</a> ";
                break;
            default:
                s += "plain words here ";
        }
    }
    return s;
}

struct Fixture {
    Font* font = LoadFont();
    std::string rich = RichText();
    std::vector<uint32_t> visible = Visible(rich);
    TextGenerationSettings settings;
    std::vector<GraphicVertex> plain;
    Fixture() {
        settings.font = font;
        settings.fontSize = 20;
        settings.extents = {400, 100000};
        plain.resize(visible.size() * 4);
    }
    ~Fixture() { Object::destroyImmediate(font); }
    // One line of the same quads (full vertices) from the advances: no markup, wrapping or
    // alignment.
    float PlainLoop() {
        const Color32 white(255, 255, 255, 255);
        const float s = font->scale(20);
        float x = 0;
        size_t q = 0;
        for (uint32_t cp : visible) {
            const Font::Glyph& g = font->glyph(cp);
            if (cp != ' ') {
                plain[q++] = GraphicVertex::at({x + g.x0 * s, g.y1 * s, 0}, white, {0, 1, 0, 0});
                plain[q++] = GraphicVertex::at({x + g.x1 * s, g.y1 * s, 0}, white, {1, 1, 0, 0});
                plain[q++] = GraphicVertex::at({x + g.x1 * s, g.y0 * s, 0}, white, {1, 0, 0, 0});
                plain[q++] = GraphicVertex::at({x + g.x0 * s, g.y0 * s, 0}, white, {0, 0, 0, 0});
            }
            x += g.advance * s;
        }
        return x;
    }
};

void BM_TextLayout_Generator(benchmark::State& state) {
    Fixture f;
    TextGenerator g;
    for (auto _ : state) {
        g.populate(f.rich, f.settings);
        benchmark::DoNotOptimize(g.vertices().data());
    }
    state.counters["bytes"] = static_cast<double>(f.rich.size());
    state.counters["shown"] = static_cast<double>(f.visible.size());
    state.counters["quads"] = g.quadCount();
}
BENCHMARK(BM_TextLayout_Generator);

void BM_TextLayout_PlainAdvances(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) benchmark::DoNotOptimize(f.PlainLoop());
}
BENCHMARK(BM_TextLayout_PlainAdvances);

// Both sides in alternating batches, so a busy machine slows both alike: read the ratio.
void BM_TextLayout_RatioInterleaved(benchmark::State& state) {
    Fixture f;
    TextGenerator g;
    double generatorNs = 0, plainNs = 0;
    constexpr int kBatch = 8;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) {
            g.populate(f.rich, f.settings);
            benchmark::DoNotOptimize(g.vertices().data());
        }
        auto t1 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(f.PlainLoop());
        auto t2 = std::chrono::steady_clock::now();
        generatorNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
        plainNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations()) * kBatch;
    state.counters["generator_ns"] = generatorNs / n;
    state.counters["plain_ns"] = plainNs / n;
    state.counters["ratio"] = generatorNs / plainNs;
}
BENCHMARK(BM_TextLayout_RatioInterleaved);

}  // namespace
