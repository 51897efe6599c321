#pragma once
// The battle's component types that scenes and templates carry, registered by the program at
// start-up (after the engine's own): "BezierDrawLine" (the camera road), "CameraScale" and
// "CameraTextureRenderMode", "TouchJoystick" and "TouchJoystickArea" (see docs/formats.md for their properties).

class BattleComponentTypes {
public:
    static void Register();
};
