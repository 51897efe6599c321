#pragma once
// The scripts' binding of the atlas manager: the interface root and its canvas, camera and
// fish-eye filter, the atlas list, the device level and the atlas-name mappings.
class LuaEnv;

namespace AtlasManagerBindings {
// Bound with the asset manager (AssetsManagerBindings::Bind).
void Bind(LuaEnv& env);
}  // namespace AtlasManagerBindings
