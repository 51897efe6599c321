#pragma once
// The effect manager over a real data bundle: effect files and the effect list written by the
// test (or copied from the demo pack), packed, the start-up load run, then the manager started as
// the frame hub starts it. Frames step the engine loop; Tick adds the manager's per-frame pass.
// Live effects are probes: pooled effects that record their updates and run a test's action.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/CSharpCallLuaUtil.h"
#include "core/ClassObjPool.h"
#include "effects/CEffectManager.h"
#include "effects/EffectBase.h"
#include "lua/LuaEnv.h"
#include "tests/resources/BundleTestKit.h"

class ProbeEffect : public EffectBase {
public:
    // Taken from its pool and started (an effect is enabled when it starts).
    static ProbeEffect* Make(std::string tag) {
        ProbeEffect* e = ClassObjPool<ProbeEffect>::Get();
        e->tag = std::move(tag);
        e->setEnabled(true);
        return e;
    }
    // The pool hands out its oldest resting records first: takes records until `wanted` (which
    // must rest in the pool) comes, and gives the others back.
    static ProbeEffect* Reuse(ProbeEffect* wanted, std::string tag) {
        std::vector<ProbeEffect*> others;
        ProbeEffect* r = nullptr;
        while ((r = Make(tag)) != wanted) others.push_back(r);
        for (ProbeEffect* o : others) o->Release();
        return r;
    }
    std::string tag;
    std::function<void(ProbeEffect&)> onUpdate;
    std::function<void()> onDestroy;
    int destroys = 0;
    static inline std::vector<std::string>* visits = nullptr;

    void OnUpdate(float) override {
        if (visits) visits->push_back(tag);
        // A copy: the action may delete this effect, which resets the record.
        if (auto f = onUpdate) f(*this);
    }
    void OnDestroy() override {
        EffectBase::OnDestroy();
        ++destroys;
        if (auto f = std::move(onDestroy)) f();
    }
    void OnRelease() override {
        EffectBase::OnRelease();
        tag.clear();
        onUpdate = nullptr;
        onDestroy = nullptr;
        destroys = 0;
    }
};

class EffectManagerFixture : public BundleFixture {
protected:
    static constexpr const char* kFolder = "GameResources/data/effectconfig/";

    void SetUp() override {
        BundleFixture::SetUp();
        if (CEffectManager::HasInstance()) CEffectManager::Instance()->Destroy();
        Src("bundles.json", R"({"bundles": [{"name": "data", "files": ["GameResources/data/"]}]})");
    }
    void TearDown() override {
        if (CEffectManager::HasInstance()) {
            mgr().ClearAllEffect();
            mgr().Destroy();
        }
        ProbeEffect::visits = nullptr;
        CSharpCallLuaUtil::ClearFuncation();
        scripts.reset();
        BundleFixture::TearDown();
    }
    CEffectManager& mgr() { return *CEffectManager::Instance(); }

    void Config(const std::string& name, const std::string& text) { Src(kFolder + name, text); }
    void List(const std::string& text) { Config(CEffectManager::kListName, text); }
    // The demo pack's effect list and files.
    void DemoConfigs() {
        const std::filesystem::path dir =
            std::filesystem::path(GC_FIXTURES_DIR) / "../../demo/GameResources/data/effectconfig";
        for (const auto& f : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(f.path(), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            Config(f.path().filename().string(), s.str());
        }
    }
    // Packs, runs the start-up load, starts the manager and waits for the list to arrive. The
    // first batch runs with the first Tick.
    void Start() {
        Pack();
        StartUp();
        mgr().StartUp();
        ASSERT_TRUE(FramesUntil([&] { return mgr().m_bLoadConfig; }));
        capture->clear();  // the start-up load's own complaints (no atlas list here)
    }
    void Tick(float delta = 0.021f) {
        Frame();
        mgr().OnUpdate(delta);
    }
    bool Compiled(const std::string& name) {
        std::shared_ptr<const EFFECT_COMPLIED> ec;
        return mgr().CompileImmediate(name, ec);
    }
    std::shared_ptr<const EFFECT_COMPLIED> Record(const std::string& name) {
        std::shared_ptr<const EFFECT_COMPLIED> ec;
        mgr().CompileImmediate(name, ec);
        return ec;
    }

    // Script functions of the callbacks the manager raises; their calls gather in `calls`.
    void BindCallbacks() {
        scripts = std::make_unique<LuaEnv>();
        scripts->DoString(R"(
            calls = {}
            -- Floats are written with an "f", so the argument types show.
            local function note(...)
                local out = {}
                for i, v in ipairs({...}) do
                    out[i] = math.type(v) == 'float' and string.format('%.3gf', v) or tostring(v)
                end
                calls[#calls + 1] = table.concat(out, ",")
            end
            function EffectManager_DeleteEffect(id) note("55", id) end
            function XCamera_ShakeCamera(...) note("40", ...) end
            function XCamera_ShakeRotateCamera(...) note("41", ...) end
        )");
        CSharpCallLuaUtil::Init(*scripts);
    }
    // The calls since the last Take, separated by " | ".
    std::string TakeCalls() {
        return scripts->DoStringResult<std::string>(
            "local s = table.concat(calls, ' | ') calls = {} return s");
    }

    std::unique_ptr<LuaEnv> scripts;
};
