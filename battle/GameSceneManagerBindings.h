#pragma once
// Script view of the battle map (GameSceneManager: grids, tests, vision), its mask change records
// (MaskInfo) and the main light it binds (Light). The vision texture is a Texture2D, which the
// resource bindings declare.
class LuaEnv;

namespace GameSceneManagerBindings {
void Bind(LuaEnv& env);
}
