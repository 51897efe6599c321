#pragma once
// The interface widget components as screen templates carry them (docs/formats.md, "Interface
// widget components"). The program registers them once at start-up.
namespace UIComponentTypes {
void Register();
}  // namespace UIComponentTypes
