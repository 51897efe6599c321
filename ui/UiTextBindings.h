#pragma once
// Script bindings of the text widgets, small graphics and the lobby viewport: UIHyperlinkText
// (RegisterClickCallback, InitHyperlinkInfo, fixedText), LinkImageText (funLoadSprite), UIGray,
// UIGraphic, LobbyViewport (every public operation; completions take (node, code)) and
// MobileScreenOrientation. Objects reach the scripts as SceneObject boxes, which the resource
// bindings declare; images and sprites as the boxes the script API's bindings declare.
class LuaEnv;

namespace UiTextBindings {
void Bind(LuaEnv& env);
// Adds Bind to the process-wide environment initialisers (once).
void Register();
}  // namespace UiTextBindings
