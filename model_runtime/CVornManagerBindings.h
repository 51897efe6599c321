#pragma once
// The model component as replacement scripts see it: a replaced operation receives the component
// and may read it and call its built-in queries.
class LuaEnv;

namespace CVornManagerBindings {
void Bind(LuaEnv& env);
}
