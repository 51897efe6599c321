#pragma once
// The move joystick's template types: "TouchJoystick" and "TouchJoystickArea" (properties in
// docs/joystick.md, "Templates").

class TouchJoystickTypes {
public:
    static void Register();
};
