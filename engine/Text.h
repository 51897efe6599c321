// A graphic that shows text laid out by the text generator from its font (see TextGenerator.h for
// the markup and the glyph-quad rule). Without a font, or with a size of 0, it draws nothing.
#pragma once

#include <string>

#include "engine/Font.h"
#include "engine/MaskableGraphic.h"
#include "engine/Object.h"
#include "engine/TextGenerator.h"

class Text : public MaskableGraphic {
    ENGINE_COMPONENT(Text)
    ENGINE_CLONEABLE(Text)
public:
    const std::string& text() const { return text_; }
    void setText(std::string t);

    Font* font() const { return font_.get(); }
    void setFont(Font* f);
    // Pixels; negative sizes are refused with an error (0 draws nothing).
    int fontSize() const { return fontSize_; }
    void setFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void setFontStyle(FontStyle s);
    TextAnchor alignment() const { return alignment_; }
    void setAlignment(TextAnchor a);
    // By code 0-8; other codes are refused with an error.
    void setAlignment(int code);
    // Non-finite values are refused with an error.
    float lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(float s);
    bool supportRichText() const { return richText_; }
    void setSupportRichText(bool on);
    HorizontalWrapMode horizontalOverflow() const { return horizontalOverflow_; }
    void setHorizontalOverflow(HorizontalWrapMode m);
    VerticalWrapMode verticalOverflow() const { return verticalOverflow_; }
    void setVerticalOverflow(VerticalWrapMode m);

    // The settings this text lays out with, for a rect of the given size.
    TextGenerationSettings generationSettings(const Vector2& extents) const;
    // The generator of the last mesh rebuild (its vertices are the text's quads before modifiers).
    const TextGenerator& cachedTextGenerator() const { return generator_; }
    // Unwrapped width of the text, and its height wrapped at the rect's width.
    float preferredWidth() const;
    float preferredHeight() const;

    void populateMesh(VertexHelper& vh) override;

private:
    std::string text_;
    WeakRef<Font> font_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    float lineSpacing_ = 1.0f;
    bool richText_ = true;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    TextGenerator generator_;
};
