// The script binding of the unit base class.
#include "units/ClientCharacterBindings.h"

#include "lua/LuaClass.h"
#include "lua/LuaEnv.h"
#include "units/ClientCharacter.h"

namespace ClientCharacterBindings {

void Bind(LuaEnv& env) {
    LuaClass<ClientCharacter>(env, "ClientCharacter")
        .Property("ID", &ClientCharacter::ID, &ClientCharacter::SetID)
        .Method("GetName", &ClientCharacter::GetName)
        .Method("SetName", &ClientCharacter::SetName);
}

void Register() {
    static bool done = false;
    if (done) return;
    done = true;
    LuaEnv::AddInitialiser([](LuaEnv& env) { Bind(env); });
}

}  // namespace ClientCharacterBindings
