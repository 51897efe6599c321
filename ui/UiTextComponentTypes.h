#pragma once
// The text widgets' and small graphics' component types as screen templates carry them (see
// docs/formats.md, "Interface text"): UIHyperlinkText, LinkImageText, TextSpacing, UIGradient,
// UIGraphic, SliderText, ShowSliderValue and MobileScreenOrientation. The program registers them
// once at start-up, after the engine's and the kits' types. The lobby viewport has no template
// form: its per-node records belong to the lobby scene.

class UiTextComponentTypes {
public:
    static void Register();
};
