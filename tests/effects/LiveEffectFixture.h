#pragma once
// Live effects over the real effect manager: effect files compiled from a packed data bundle,
// effect model templates in a packed effect bundle (loaded through the object pool as the game
// loads them), units in the real unit registry, and the game clock set by the test.
#include <string>
#include <vector>

#include "core/ClassObjPool.h"
#include "core/GamePoolManager.h"
#include "core/TimeManager.h"
#include "effects/EffectInstance.h"
#include "effects/EffectsComponentTypes.h"
#include "effects/SkillModelEffect.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"
#include "model_runtime/ModelRuntimeComponentTypes.h"
#include "tests/effects/EffectManagerFixture.h"
#include "units/ClientCharacter.h"
#include "units/ClientCharacterManager.h"

class LiveEffectFixture : public EffectManagerFixture {
protected:
    static constexpr const char* kPrefabs = "GameResources/prefabs/effect/";

    void SetUp() override {
        EffectManagerFixture::SetUp();
        Src("bundles.json",
            R"({"bundles": [{"name": "data", "files": ["GameResources/data/"]},
                            {"name": "effects", "files": ["GameResources/prefabs/effect/"]}]})");
        EffectsComponentTypes::Register();
        ModelRuntimeComponentTypes::Register();
        Model("none/placeholder.prefab");  // the bundle needs its folder
        Clock(1000);
    }
    void TearDown() override {
        if (CEffectManager::HasInstance()) mgr().ClearAllEffect();
        for (ClientCharacter* u : units) {
            ClientCharacterManager::Instance()->RemoveClientCharacter(u->ID());
            if (u->usingSeq != 0) u->Release();
        }
        units.clear();
        if (GamePoolManager::HasInstance()) GamePoolManager::Instance()->Destory();
        EffectManagerFixture::TearDown();
    }
    static void Clock(uint32_t ms) { TimeManager::Instance()->m_uAccTime = ms; }
    static uint32_t Now() { return TimeManager::Instance()->m_uAccTime; }

    // An effect model template: a model component on a root with the given child objects.
    void Model(const std::string& rel, const std::string& children = "") {
        Src(std::string(kPrefabs) + rel,
            R"({"components": [{"type": "CVornManager"}], "children": [)" + children + "]}");
    }
    // A registered unit with a root object at (x, 0, z) facing +z.
    ClientCharacter* Unit(uint32_t id, float x, float z, uint16_t kind = 0x0040) {
        ClientCharacter* u = ClientCharacter::Get();
        u->SetID(id);
        u->SetCharType(kind);
        u->SetModelHight(2);
        u->InitModelRoot();
        u->SetPosition(x, 0.0f, z);
        ClientCharacterManager::Instance()->AddToMap(id, u);
        units.push_back(u);
        return u;
    }
    // Ticks (clock advanced by `step` ms each) until cond holds; false after `max` ticks.
    bool TicksUntil(const std::function<bool()>& cond, uint32_t step = 21, int max = 200) {
        for (int i = 0; i < max; ++i) {
            if (cond()) return true;
            Clock(Now() + step);
            Tick();
        }
        return cond();
    }
    // An effect from a record compiled from `text`, with an instance object per active slot and no
    // model (a model-less instance dies as its play ends), registered.
    SkillModelEffect* Make(const std::string& text) {
        ::Cache c = CEffectManager::CompileCache("t.txt", &text);
        EXPECT_NE(c.ec, nullptr);
        SkillModelEffect* e = SkillModelEffect::Get();
        e->setGameObject(GamePoolManager::Instance()->GetTempObj("SkillModelEffect"));
        e->effectData = c.ec;
        e->InitData();
        e->m_dwFlyTime = static_cast<int32_t>(c.ec->dwLife1);
        for (int i = 0; i < 4; ++i) {
            const EFFECT_INSTANCE_COMPILED* rec = c.ec->Instance(i);
            if (!rec || !rec->bActiveInstance) continue;
            EffectInstance* inst = EffectInstance::Get();
            inst->setGameObject(
                GamePoolManager::Instance()->GetTempObj("EffectInstance_" + std::to_string(i)));
            inst->_effect = e;
            inst->data = rec;
            inst->InitData();
            e->instanceObjs[i] = inst;
        }
        mgr().RegisterEffect(e);
        return e;
    }
    bool Alive(uint32_t id) { return mgr().GetEffectBase(id) != nullptr; }

    std::vector<ClientCharacter*> units;
};
