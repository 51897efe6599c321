#pragma once
// Script view of the battle map (GameSceneManager), its mask change records (MaskInfo) and the
// main light it binds (Light).
class LuaEnv;

namespace GameSceneManagerBindings {
void Bind(LuaEnv& env);
}
