#pragma once
// Script binding of the move joystick (TouchJoystick): its public operations and the fields the
// scripts and templates set.
class LuaEnv;

namespace TouchJoystickBindings {
void Bind(LuaEnv& env);
}
