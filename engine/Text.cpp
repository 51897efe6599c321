/*
 * Holds the settings of a text graphic and turns them into quads through the text generator. A
 * setter that changes a value marks the graphic dirty; the quads are laid out in populateMesh,
 * from a settings record gathered at that moment. The preferred sizes use the same record, so they
 * measure with the same font, spacing and markup rules as the drawn text.
 */
#include "engine/Text.h"

#include <cmath>

#include "engine/EngineLog.h"
#include "engine/Font.h"
#include "engine/RectTransform.h"

void Text::setText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    setVerticesDirty();
}

void Text::setFont(Font* f) {
    if (font_.get() == f) return;
    font_.reset(f);
    setAllDirty();
}

void Text::setFontSize(int size) {
    if (size < 0) {
        EngineLog::error("Text font size " + std::to_string(size) + " refused; unchanged");
        return;
    }
    if (fontSize_ == size) return;
    fontSize_ = size;
    setVerticesDirty();
}

void Text::setFontStyle(FontStyle s) {
    if (fontStyle_ == s) return;
    fontStyle_ = s;
    setVerticesDirty();
}

void Text::setAlignment(TextAnchor a) {
    if (alignment_ == a) return;
    alignment_ = a;
    setVerticesDirty();
}

void Text::setAlignment(int code) {
    // Checked before the cast, so this overload stores only codes the generator can split into row
    // and column.
    if (code < 0 || code > 8) {
        EngineLog::error("Text alignment " + std::to_string(code) + " is not 0..8; unchanged");
        return;
    }
    setAlignment(static_cast<TextAnchor>(code));
}

void Text::setLineSpacing(float s) {
    // The generator refuses a non-finite spacing, so storing one would blank the text. Zero and
    // negative values pass.
    if (!std::isfinite(s)) {
        EngineLog::error("Text line spacing must be finite; unchanged");
        return;
    }
    if (lineSpacing_ == s) return;
    lineSpacing_ = s;
    setVerticesDirty();
}

void Text::setSupportRichText(bool on) {
    if (richText_ == on) return;
    richText_ = on;
    setVerticesDirty();
}

void Text::setHorizontalOverflow(HorizontalWrapMode m) {
    if (horizontalOverflow_ == m) return;
    horizontalOverflow_ = m;
    setVerticesDirty();
}

void Text::setVerticalOverflow(VerticalWrapMode m) {
    if (verticalOverflow_ == m) return;
    verticalOverflow_ = m;
    setVerticesDirty();
}

TextGenerationSettings Text::generationSettings(const Vector2& extents) const {
    TextGenerationSettings s;
    s.font = font_.get();
    s.fontSize = fontSize_;
    s.fontStyle = fontStyle_;
    s.alignment = alignment_;
    s.lineSpacing = lineSpacing_;
    s.richText = richText_;
    s.horizontalOverflow = horizontalOverflow_;
    s.verticalOverflow = verticalOverflow_;
    s.extents = extents;
    RectTransform* rt = rectTransform();
    // Without a rect transform the pivot falls to the centre.
    s.pivot = rt ? rt->pivot() : Vector2(0.5f, 0.5f);
    s.color = color();
    return s;
}

float Text::preferredWidth() const {
    // The zero extents do not limit the result, since the width is measured unwrapped.
    return TextGenerator::preferredWidth(text_, generationSettings({0, 0}));
}

float Text::preferredHeight() const {
    RectTransform* rt = rectTransform();
    return TextGenerator::preferredHeight(text_, generationSettings(rt ? rt->rect().size() : Vector2()));
}

void Text::populateMesh(VertexHelper& vh) {
    // Cleared first, so both early returns leave an empty mesh and not the previous quads.
    vh.clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    if (!generator_.populate(text_, generationSettings(rt->rect().size()))) return;
    const std::vector<GraphicVertex>& v = generator_.vertices();
    for (size_t i = 0; i + 3 < v.size(); i += 4) vh.addQuad({v[i], v[i + 1], v[i + 2], v[i + 3]});
}
