#pragma once
// The main camera as the effects see it: the battle rig's adopted camera while there is one, else
// the camera on the first active object named "Main Camera".
class Camera;

class EffectsMainCamera {
public:
    static Camera* Find();
};
