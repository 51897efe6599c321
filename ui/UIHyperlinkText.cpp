#include "ui/UIHyperlinkText.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/EngineLog.h"
#include "engine/EventSystem.h"
#include "engine/PointerEventData.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"

UIHyperlinkText::ClickCallback UIHyperlinkText::s_clickCallback;
Color UIHyperlinkText::s_innerTextColor = Color::blue();

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

struct TagMatch {
    size_t start = 0;        // of the whole match
    size_t end = 0;          // one past it
    std::string_view value;  // group 1
    size_t innerStart = 0;   // group 2
    size_t innerEnd = 0;
};

// The first "<OPEN=VALUE>inner</CLOSE>" at or after from: VALUE is one or more characters other
// than '>' and blanks, inner the shortest run (line breaks included) up to the first closing tag.
// Without a closing tag after a start there is none after any later start either, so the search
// stops there (it stays linear in the text however many tags never close).
std::optional<TagMatch> findTag(std::string_view s, size_t from, std::string_view open,
                                std::string_view close) {
    size_t at = from;
    while ((at = s.find(open, at)) != std::string_view::npos) {
        size_t v = at + open.size();
        size_t e = v;
        while (e < s.size() && s[e] != '>' && !isBlank(s[e])) ++e;
        if (e == v || e >= s.size() || s[e] != '>') {
            ++at;
            continue;
        }
        const size_t closeAt = s.find(close, e + 1);
        if (closeAt == std::string_view::npos) return std::nullopt;
        TagMatch m;
        m.start = at;
        m.end = closeAt + close.size();
        m.value = s.substr(v, e - v);
        m.innerStart = e + 1;
        m.innerEnd = closeAt;
        return m;
    }
    return std::nullopt;
}

}  // namespace

void UIHyperlinkText::RegisterClickCallback(ClickCallback callback, std::optional<std::string> innerColor) {
    s_clickCallback = std::move(callback);
    if (!innerColor) return;
    std::string html = *innerColor;
    if (html.empty() || html[0] != '#') html.insert(html.begin(), '#');
    Color c;
    if (Color::parseHtml(html, c))
        s_innerTextColor = c;
    else
        EngineLog::warning("UIHyperlinkText: the link colour \"" + *innerColor +
                           "\" does not read as a colour; the link colour is kept");
}

void UIHyperlinkText::ResetShared() {
    s_clickCallback = nullptr;
    s_innerTextColor = Color::blue();
}

void UIHyperlinkText::populateMesh(VertexHelper& vh) {
    Text::populateMesh(vh);
    fixedText_ = GetOutputText(text());
    InitHyperlinkBox(vh);
    DrawUnderLine(vh);
}

void UIHyperlinkText::InitHyperlinkInfo() {
    fixedText_ = GetOutputText(text());
}

void UIHyperlinkText::layOutUnwrapped(std::string_view text, TextGenerator& gen) const {
    TextGenerationSettings s = generationSettings(Vector2{1.0e6f, 1.0e6f});
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    gen.populate(text, s);
}

std::string UIHyperlinkText::GetOutputText(std::string_view outputText) {
    std::string builder;
    hyperlinkInfoList_.clear();
    size_t p = 0;
    TextGenerator layout;
    bool laidOut = false;
    // With rich text off the tags are drawn as characters; the links are still found and indexed
    // by the quads they draw.
    while (auto m = findTag(outputText, p, "<a href=", "</a>")) {
        builder.append(outputText.substr(p, m->start - p));
        builder.erase(
            std::remove_if(builder.begin(), builder.end(), [](char c) { return c == ' ' || c == '\n'; }),
            builder.end());
        size_t shownStart = m->innerStart;
        size_t shownEnd = m->innerEnd;
        const std::string_view inner = outputText.substr(shownStart, shownEnd - shownStart);
        if (auto c = findTag(inner, 0, "<color=", "</color>")) {
            shownEnd = shownStart + c->innerEnd;
            shownStart = shownStart + c->innerStart;
        }
        HyperlinkInfo info;
        info.RefValue = std::string(m->value);
        info.InnerValue = std::string(outputText.substr(shownStart, shownEnd - shownStart));
        if (!laidOut) layOutUnwrapped(outputText, layout), laidOut = true;
        info.StartIndex = layout.quadsBefore(static_cast<int>(shownStart));
        info.EndIndex = layout.quadsBefore(static_cast<int>(shownEnd));
        builder += info.InnerValue;
        hyperlinkInfoList_.push_back(std::move(info));
        p = m->end;
    }
    builder.append(outputText.substr(std::min(p, outputText.size())));
    return builder;
}

void UIHyperlinkText::InitHyperlinkBox(VertexHelper& vh) {
    const int count = vh.currentVertexCount();
    const Color32 tint = Color32::fromColor(s_innerTextColor);
    // The generator's lines say where a link wraps; the position rule (a glyph left of and below
    // the one before it) is the fallback when the mesh is not the generator's layout.
    const TextGenerator& gen = cachedTextGenerator();
    const bool useLines = gen.quadCount() * 4 == count;
    auto startsLine = [&](int glyph) {
        for (const TextLine& l : gen.lines())
            if (l.quadCount > 0 && l.firstQuad == glyph) return true;
        return false;
    };
    for (HyperlinkInfo& info : hyperlinkInfoList_) {
        info.BoxList.clear();
        int i = 4 * info.StartIndex;
        const int end = 4 * info.EndIndex;
        // A link that draws nothing (empty or all blanks) has no box: a box at the next glyph
        // would underline and click text that is not the link.
        if (i >= count || i >= end) continue;
        float xMin = vh.vertex(i).position.x, xMax = xMin;
        float yMin = vh.vertex(i).position.y, yMax = yMin;
        auto close = [&] { info.BoxList.push_back(Rect::minMax(xMin, yMin, xMax, yMax)); };
        for (; i < end && i < count; ++i) {
            GraphicVertex v = vh.vertex(i);
            v.color = tint;
            vh.setVertex(i, v);
            const Vector3& pos = v.position;
            bool wrapped = false;
            if (i % 4 == 0 && i > 4 * info.StartIndex) {
                if (useLines) {
                    wrapped = startsLine(i / 4);
                } else {
                    const Vector3 prev = vh.vertex(std::max(i - 4, 0)).position;
                    wrapped = pos.x < prev.x && pos.y < prev.y;
                }
            }
            if (wrapped) {
                close();
                xMin = xMax = pos.x;
                yMin = yMax = pos.y;
            } else {
                xMin = std::min(xMin, pos.x);
                xMax = std::max(xMax, pos.x);
                yMin = std::min(yMin, pos.y);
                yMax = std::max(yMax, pos.y);
            }
        }
        close();
    }
}

void UIHyperlinkText::DrawUnderLine(VertexHelper& vh) {
    for (const HyperlinkInfo& info : hyperlinkInfoList_)
        for (const Rect& r : info.BoxList)
            MeshUnderLine(vh, Vector2{r.xMin(), r.yMin()}, Vector2{r.xMax(), r.yMin()});
}

void UIHyperlinkText::MeshUnderLine(VertexHelper& vh, Vector2 startPos, Vector2 endPos) {
    Font* f = font();
    static constexpr const char* kDash = "\xE2\x80\x94";  // U+2014
    if (!f || !f->hasCharacter(0x2014)) return;
    RectTransform* rt = rectTransform();
    const Vector2 extents = rt ? Vector2{rt->rect().width, rt->rect().height} : Vector2{};
    TextGenerationSettings s = generationSettings(extents);
    // The dash is laid out on its own; an unwrapped layout keeps it even in a narrow rect.
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    TextGenerator gen;
    if (!gen.populate(kDash, s) || gen.quadCount() < 1) return;
    std::array<GraphicVertex, 4> q;
    const Vector3 at[4] = {{startPos.x - 8, startPos.y, 0},
                           {endPos.x + 8, endPos.y, 0},
                           {endPos.x + 8, endPos.y - 4, 0},
                           {startPos.x - 8, startPos.y - 4, 0}};
    for (int k = 0; k < 4; ++k) {
        q[k] = gen.vertices()[k];
        q[k].color = Color32{255, 255, 255, 255};
        q[k].position = at[k];
    }
    vh.addQuad(q);
}

void UIHyperlinkText::onPointerClick(PointerEventData& data) {
    RectTransform* rt = rectTransform();
    Vector2 local;
    if (!rt || !rt->screenPointToLocalPoint(data.position, data.pressEventCamera(), local)) return;
    for (const HyperlinkInfo& info : hyperlinkInfoList_) {
        for (const Rect& r : info.BoxList) {
            if (!r.contains(local)) continue;
            if (s_clickCallback) s_clickCallback(info.RefValue, info.InnerValue);
            return;
        }
    }
}
