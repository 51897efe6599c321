#pragma once
// Loads the model's schema into the scripts' "pb" module of an environment (the module must be
// registered on it), so scripts encode and decode the same records as the native side.
class LuaEnv;

// False (with the module's message logged) when the module refuses the schema.
bool LoadProjectModelIntoPb(LuaEnv& env);
