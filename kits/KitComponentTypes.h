// The kits' component types as templates carry them (see docs/formats.md, "Kit components"):
// the interface tweeners, secondary motion and the two skeleton components. The program registers
// them once at start-up, beside its own types.
#pragma once

class KitComponentTypes {
public:
    static void Register();
};
