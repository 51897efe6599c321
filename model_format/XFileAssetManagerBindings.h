#pragma once
// The scripts' binding of the model-file loader: its switch, its test flag, the import root and
// every operation, and the effect-model release hooks.
class LuaEnv;

namespace XFileAssetManagerBindings {
// Bound with the asset manager (AssetsManagerBindings::Bind).
void Bind(LuaEnv& env);
}  // namespace XFileAssetManagerBindings
