#pragma once
// Script view of the battle camera: the rig's manager (BattleCGameInterfaceManager) and the camera
// controller (CameraController) with the statics the scripts read and write.
class LuaEnv;

namespace BattleCGameInterfaceManagerBindings {
void Bind(LuaEnv& env);
}
