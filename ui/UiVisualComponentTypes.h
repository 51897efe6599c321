#pragma once
// The interface visuals' component types as screen templates carry them (see docs/formats.md,
// "Interface visuals"): custom meshes, hit-test images, button feedback and click sounds,
// render-to-texture images, self-hiding, atlas and gray images, frame animation, slider texts,
// drag relays, small tools, the material and progress tweeners and the pointer event listener. The
// program registers them once at start-up, after the engine's and the kits' types.

class UiVisualComponentTypes {
public:
    static void Register();
};
