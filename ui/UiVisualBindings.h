#pragma once
// Script bindings of the interface visuals that the scripts reach directly: the click-sound
// components (UISoundEvent, UIRankChangeEvent), AtlasImage, Animation_Gray_Image, SlideText,
// ExtendSlider, the two tweeners with their Begin operations and EventListener with its delegates
// (named onDrop, onDrag, onBeginDrag and onEndDrag on the script side). Objects reach the scripts
// as SceneObject boxes, which the resource bindings declare.
class LuaEnv;

namespace UiVisualBindings {
void Bind(LuaEnv& env);
// Adds Bind to the process-wide environment initialisers (once).
void Register();
}  // namespace UiVisualBindings
