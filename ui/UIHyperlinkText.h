#pragma once
// A text whose <a href=VALUE>shown text</a> links are tinted, underlined line by line and
// clickable: a click inside a link calls the one shared script callback with (VALUE, shown text).
//
// Link glyphs are quad indices of the generated mesh. The text generator makes no quad for spaces,
// line breaks and markup tags, so the indices are the quads the generator draws before the start and
// before the end of each shown text (laid out with the text's own settings, unwrapped): every character of
// the link that draws is covered, spaces inside a link and tags elsewhere in the line shift nothing.
// fixedText keeps the plain-text form (link tags removed, spaces and line breaks before each link removed),
// which is a reading aid only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/EventHandlers.h"
#include "engine/Rect.h"
#include "engine/Text.h"

class UIHyperlinkText : public Text, public PointerClickHandler {
    ENGINE_COMPONENT(UIHyperlinkText)
    ENGINE_CLONEABLE(UIHyperlinkText)
public:
    using ClickCallback = std::function<void(const std::string& refValue, const std::string& innerValue)>;

    struct HyperlinkInfo {
        int StartIndex = 0;  // first glyph (quad) of the link
        int EndIndex = 0;    // one past its last glyph
        std::string RefValue;
        std::string InnerValue;
        std::vector<Rect> BoxList;  // one per line the link occupies, in the text's local space
    };

    // Shared by every hyperlink text. innerColor, when given, is an HTML colour with or without
    // its leading "#"; one that does not read is reported and the colour kept.
    static void RegisterClickCallback(ClickCallback callback, std::optional<std::string> innerColor = {});
    static const ClickCallback& clickCallback() { return s_clickCallback; }
    static Color innerTextColor() { return s_innerTextColor; }
    // Back to no callback and blue links (engine reset, tests).
    static void ResetShared();

    const std::vector<HyperlinkInfo>& hyperlinkInfoList() const { return hyperlinkInfoList_; }
    const std::string& fixedText() const { return fixedText_; }

    void populateMesh(VertexHelper& vh) override;
    // Finds the links without touching the mesh.
    void InitHyperlinkInfo();
    // Rebuilds the link list from outputText and answers its plain-text form (see above).
    std::string GetOutputText(std::string_view outputText);
    // Tints the link glyphs and measures their boxes, one per line.
    void InitHyperlinkBox(VertexHelper& vh);
    void DrawUnderLine(VertexHelper& vh);
    // A quad 4 units thick below the segment, 8 units longer at each end, drawn with the dash
    // glyph's texture region; nothing when the font has no em dash.
    void MeshUnderLine(VertexHelper& vh, Vector2 startPos, Vector2 endPos);

    void onPointerClick(PointerEventData& data) override;

private:
    // The text laid out with this text's settings, unwrapped (the quads are the same as wrapped;
    // only truncation drops any, from the end).
    void layOutUnwrapped(std::string_view text, TextGenerator& gen) const;

    static ClickCallback s_clickCallback;
    static Color s_innerTextColor;

    std::vector<HyperlinkInfo> hyperlinkInfoList_;
    std::string fixedText_;
};
