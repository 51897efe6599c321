/*
 * Lays images over the quad tags of a rich text. setVerticesDirty runs UpdateQuadImage, which
 * parses the tags, gives each a pooled child image and notes the index of its glyph quad.
 * populateMesh then looks up that quad in the built mesh, moves the image onto it and collapses
 * the quad. Both steps pair imagesVertexIndex_ and imagesPool_ by position, so the parsing has to
 * come before the mesh is built.
 */
#include "ui/LinkImageText.h"

#include <algorithm>
#include <cstdlib>

#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/SpriteAtlas.h"

namespace {

// \d*\.?\d+%? at i: one past it, or npos.
size_t matchNumber(std::string_view s, size_t i) {
    size_t j = i;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    const bool digits = j > i;
    // A dot counts only with a digit behind it: "12." matches up to the dot, ".5" matches whole,
    // and "." alone is no number.
    if (j + 1 < s.size() && s[j] == '.' && s[j + 1] >= '0' && s[j + 1] <= '9') {
        j += 1;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
    } else if (!digits) {
        return std::string_view::npos;
    }
    if (j < s.size() && s[j] == '%') ++j;
    return j;
}

// A position equal to the text's length compares an empty piece, but a larger one would make
// substr throw. Callers therefore test for npos first.
bool startsWith(std::string_view s, size_t at, std::string_view what) {
    return s.substr(at, what.size()) == what;
}

// Removes from the first `open` through the next ">" and then the first `close`, while the
// text holds `open` and a ">" after it.
void removePairs(std::string& s, std::string_view open, std::string_view close) {
    for (;;) {
        const size_t at = s.find(open);
        if (at == std::string::npos) return;
        const size_t gt = s.find('>', at);
        if (gt == std::string::npos) return;
        s.erase(at, gt - at + 1);
        // With nested pairs this removes the inner closing tag first; closing tags are all alike,
        // so the result is the same.
        if (const size_t c = s.find(close); c != std::string::npos) s.erase(c, close.size());
    }
}

}  // namespace

std::string LinkImageText::RemoveColor(std::string_view str) {
    std::string s(str);
    if (s.empty()) return s;
    removePairs(s, "<color=", "</color>");
    removePairs(s, "<size=", "</size>");
    for (size_t at; (at = s.find("<b>")) != std::string::npos;) {
        s.erase(at, 3);
        if (const size_t c = s.find("</b>"); c != std::string::npos) s.erase(c, 4);
    }
    // Line breaks go as well, which joins the lines without a space.
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
}

std::vector<LinkImageText::Placeholder> LinkImageText::FindPlaceholders(std::string_view s) {
    static constexpr std::string_view kOpen = "<quad name=", kSize = " size=", kWidth = " width=",
                                      kEnd = " />";
    std::vector<Placeholder> out;
    size_t at = 0;
    while ((at = s.find(kOpen, at)) != std::string_view::npos) {
        const size_t nameStart = at + kOpen.size();
        bool found = false;
        // The shortest name (one character at least) after which the rest of the tag reads.
        for (size_t sz = s.find(kSize, nameStart + 1); sz != std::string_view::npos;
             sz = s.find(kSize, sz + 1)) {
            const size_t num = sz + kSize.size();
            const size_t numEnd = matchNumber(s, num);
            // A mismatch moves on to the next size marker instead of giving up, so a name may
            // itself contain " size=".
            if (numEnd == std::string_view::npos || !startsWith(s, numEnd, kWidth)) continue;
            const size_t wEnd = matchNumber(s, numEnd + kWidth.size());
            if (wEnd == std::string_view::npos || !startsWith(s, wEnd, kEnd)) continue;
            Placeholder p;
            p.start = at;
            p.end = wEnd + kEnd.size();
            p.name = std::string(s.substr(nameStart, sz - nameStart));
            // strtof stops at a percent sign, so "20%" gives 20. The width is only checked for its
            // form and not kept.
            p.size = std::strtof(std::string(s.substr(num, numEnd - num)).c_str(), nullptr);
            out.push_back(std::move(p));
            at = out.back().end;
            found = true;
            break;
        }
        if (!found) ++at;
    }
    return out;
}

void LinkImageText::setVerticesDirty() {
    px = Vector2{0.0f, -4.5f};
    Text::setVerticesDirty();
    UpdateQuadImage();
}

Image* LinkImageText::makeImage() {
    SceneObject* self = sceneObject();
    SceneObject* o = RectTransform::createObject("Image", transform());
    o->setLayer(self->layer());
    Transform* t = o->transform();
    t->setLocalPosition(Vector3{0, 0, 0});
    t->setLocalRotation(Quaternion::identity());
    t->setLocalScale(Vector3{1, 1, 1});
    const int code = static_cast<int>(alignment());
    // The alignment code counts in rows of three from the top left: code 5 is column 2, row 1, and
    // gives the anchor (1, 0.5).
    const Vector2 anchor{static_cast<float>(code % 3) * 0.5f, static_cast<float>(2 - code / 3) * 0.5f};
    if (auto* rt = dynamic_cast<RectTransform*>(t)) rt->setAnchors(anchor, anchor);
    return o->add<Image>();
}

void LinkImageText::UpdateQuadImage() {
    // Work below that marks this text dirty would come back here through setVerticesDirty; the
    // flag ends such a nested call at once.
    if (updating_ || !sceneObject()) return;
    updating_ = true;
    outputText_ = text();
    imagesVertexIndex_.clear();
    const std::vector<Placeholder> found = FindPlaceholders(outputText_);
    TextGenerator layout;
    if (!found.empty()) {
        // The huge extents and the overflow modes keep wrapping and truncation out of the layout,
        // so the quads before a tag are counted over the whole text.
        TextGenerationSettings s = generationSettings(Vector2{1.0e6f, 1.0e6f});
        s.horizontalOverflow = HorizontalWrapMode::Overflow;
        s.verticalOverflow = VerticalWrapMode::Overflow;
        layout.populate(outputText_, s);
    }
    for (const Placeholder& p : found) {
        // Pushed even when the tag's image turns out to be missing, because the length of this
        // list also selects the pool slot: the first tag uses slot 0, the second slot 1.
        imagesVertexIndex_.push_back(layout.quadsBefore(static_cast<int>(p.start)));
        imagesPool_.erase(std::remove_if(imagesPool_.begin(), imagesPool_.end(),
                                         [](const WeakRef<Image>& r) { return r.get() == nullptr; }),
                          imagesPool_.end());
        // An empty pool first takes over image children that already exist, so they are reused
        // before new ones are made.
        if (imagesPool_.empty())
            for (Image* img : sceneObject()->getAllInChildren<Image>()) imagesPool_.emplace_back(img);
        if (imagesVertexIndex_.size() > imagesPool_.size()) imagesPool_.emplace_back(makeImage());
        Image* img = imagesPool_[imagesVertexIndex_.size() - 1].get();
        if (!img) continue;
        // The loader runs only when the sprite is missing or its name differs from the tag's. A
        // sprite that reports another name than the one asked for is therefore loaded again at
        // each update, and so is one that failed to load.
        if (!img->sprite() || img->sprite()->name() != p.name) {
            Sprite* sprite = funLoadSprite ? funLoadSprite(p.name) : nullptr;
            if (!sprite)
                EngineLog::warning("LinkImageText: no sprite \"" + p.name + "\" for a placeholder of \"" +
                                   sceneObject()->name() + "\"" +
                                   (funLoadSprite ? "" : " (no sprite loader is set)"));
            img->setSprite(sprite);
        }
        if (RectTransform* rt = img->rectTransform()) rt->setSizeDelta(Vector2{p.size, p.size});
        img->setEnabled(true);
    }
    // Images left over from a text with more tags are disabled but stay in the pool for reuse.
    for (size_t i = imagesVertexIndex_.size(); i < imagesPool_.size(); ++i)
        if (Image* img = imagesPool_[i].get()) img->setEnabled(false);
    updating_ = false;
}

void LinkImageText::populateMesh(VertexHelper& vh) {
    // Every text change reads the placeholders again (setVerticesDirty), so m_OutputText is the
    // text the base builds from.
    Text::populateMesh(vh);

    RectTransform* self = rectTransform();
    const int count = vh.currentVertexCount();
    for (size_t i = 0; i < imagesVertexIndex_.size() && i < imagesPool_.size(); ++i) {
        Image* img = imagesPool_[i].get();
        RectTransform* rt = img ? img->rectTransform() : nullptr;
        const int g = imagesVertexIndex_[i];
        // A quad takes four vertices, so index 2 needs vertices 8 to 11. When the mesh ends before
        // that, the image keeps its old position.
        if (!rt || !self || 4 * g + 3 >= count) continue;
        // For example, a left edge at 10 and an image 30 wide put the centre at 25 before px and
        // the anchor are applied.
        const Vector2 size = rt->sizeDelta();
        const Vector3 a = vh.vertex(4 * g + 3).position;  // bottom left
        const Vector3 b = vh.vertex(4 * g).position;      // top left
        // The image's centre goes over the placeholder (its left edge plus half the image, at the
        // quad's middle height, moved by px). Quad positions are in the text's local space and the
        // image is anchored at the alignment's corner, so that corner's local point is taken off.
        const Rect r = self->rect();
        const Vector2 anchorAt{r.x + rt->anchorMin().x * r.width, r.y + rt->anchorMin().y * r.height};
        rt->setAnchoredPosition(
            Vector2{a.x + size.x * 0.5f + px.x - anchorAt.x, (a.y + b.y) * 0.5f + px.y - anchorAt.y});
        // All corners move onto the top left one, which leaves the quad without area and so
        // invisible. Removing it instead would shift the indices of the quads after it.
        GraphicVertex v0 = vh.vertex(4 * g);
        for (int k = 4 * g + 3; k > 4 * g; --k) {
            GraphicVertex v = vh.vertex(k);
            v.position = v0.position;
            vh.setVertex(k, v);
        }
    }
    imagesVertexIndex_.clear();
}

void LinkImageText::remapReferences(const CloneMap& map) {
    map.remapAll(imagesPool_);
}
