#pragma once
// The effects' component types that scenes and templates carry, registered by the program at
// start-up (after the engine's own): the scene behaviours, the mesh cluster renderer and its layer
// mark, and the test-scene components (see docs/formats.md for their properties).

class EffectsComponentTypes {
public:
    static void Register();
};
