#pragma once
// The scripts' binding of the asset manager: loads with script completions and callback ids, the
// load handles, instantiation, scene loads with the scene record and the engine's scene
// operation, and the operations on plain values. Engine objects reach the scripts as the bridge's
// weak userdata (resources/LoadResultLua.h).
class LuaEnv;

namespace AssetsManagerBindings {
void Bind(LuaEnv& env);
// Binds into every environment created from now on (idempotent).
void Register();
}  // namespace AssetsManagerBindings
