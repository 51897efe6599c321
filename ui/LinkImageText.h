#pragma once
// A text whose <quad name=SPRITE size=N width=W /> placeholders show small images (emoticons,
// item icons): each placeholder's glyph quad is hidden and a child image of N × N units, showing
// the named sprite, is placed over it. Child images are pooled and reused; unused ones are
// disabled.
//
// Placeholders are addressed by quad index. The text generator draws no quad for spaces, line
// breaks or tags (and exactly one for a placeholder), so a placeholder's index is the number of
// quads the generator draws before its tag, taken from an unwrapped layout of the text with the
// text's own settings; colour, size and bold tags, other tags, spaces and line breaks before it
// shift nothing.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/Text.h"
#include "engine/Vector2.h"

class Image;
class Sprite;

class LinkImageText : public Text {
    ENGINE_COMPONENT(LinkImageText)
    ENGINE_CLONEABLE(LinkImageText)
public:
    using SpriteLoader = std::function<Sprite*(const std::string& name)>;

    struct Placeholder {
        size_t start = 0, end = 0;  // of the tag, in bytes
        std::string name;
        float size = 0;
    };

    // The sprite of a placeholder's name. Without one, no sprite is found (there is no resource
    // folder to search): the image is sized and shown empty and a warning names the sprite.
    SpriteLoader funLoadSprite;

    // Also repositions the images: resets px, marks the mesh and reads the placeholders again.
    void setVerticesDirty() override;
    void UpdateQuadImage();
    void populateMesh(VertexHelper& vh) override;
    void remapReferences(const CloneMap& map) override;

    // The text without colour, size and bold tags and without line breaks (an unmatched opening
    // tag is removed through its ">"; one without ">" is left with the rest of the text).
    static std::string RemoveColor(std::string_view str);
    // Every placeholder tag of the text, in order.
    static std::vector<Placeholder> FindPlaceholders(std::string_view text);

    const std::string& m_OutputText() const { return outputText_; }
    const std::vector<WeakRef<Image>>& m_ImagesPool() const { return imagesPool_; }
    const std::vector<int>& m_ImagesVertexIndex() const { return imagesVertexIndex_; }
    Vector2 px{0.0f, -4.5f};

private:
    Image* makeImage();

    std::string outputText_;
    std::vector<WeakRef<Image>> imagesPool_;
    std::vector<int> imagesVertexIndex_;
    bool updating_ = false;
};
