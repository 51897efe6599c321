/*
 * Shifts the quads of a text sideways to widen its character gaps. It works out one shift per quad
 * from the character table, line by line, then checks that the moved vertices stay finite, and
 * only then writes, so a failure leaves the mesh untouched rather than half moved.
 */
#include "ui/TextSpacing.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Text.h"

void TextSpacing::modifyMesh(VertexHelper& vh) {
    if (!isActiveAndEnabled() || vh.currentVertexCount() == 0) return;
    Text* text = sceneObject()->get<Text>();
    if (!text) {
        EngineLog::error("Missing Text component");
        return;
    }
    if (!std::isfinite(Spacing)) {
        EngineLog::error("TextSpacing on \"" + sceneObject()->name() +
                         "\": the spacing is no finite number; the text is left as it is");
        return;
    }
    // An anchor not listed in the switch is treated as right-aligned.
    HorizontalAligmentType align = HorizontalAligmentType::Right;
    switch (text->alignment()) {
        case TextAnchor::UpperLeft:
        case TextAnchor::MiddleLeft:
        case TextAnchor::LowerLeft:
            align = HorizontalAligmentType::Left;
            break;
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            align = HorizontalAligmentType::Center;
            break;
        default:
            break;
    }

    // The generator of this rebuild laid out the quads the mesh starts from; quads past its count
    // (added by another effect) are left where they are.
    const TextGenerator& gen = text->cachedTextGenerator();
    const std::vector<TextCharacter>& chars = gen.characters();
    // Four vertices make a quad; taking the smaller count keeps the indexes below within the mesh.
    const int quads = std::min(gen.quadCount(), vh.currentVertexCount() / 4);
    std::vector<float> shift(static_cast<size_t>(std::max(quads, 0)), 0.0f);
    size_t lineStart = 0;
    // With "ab", a line break and "c", the lines span 0 to 2 and 3 to 4; lineStart then becomes 5,
    // past the size of 4, and the loop ends.
    while (lineStart <= chars.size()) {
        size_t lineEnd = lineStart;
        while (lineEnd < chars.size() && chars[lineEnd].codePoint != '\n') ++lineEnd;
        const long n = static_cast<long>(lineEnd - lineStart);
        for (size_t k = lineStart; k < lineEnd; ++k) {
            const int q = chars[k].quad;
            // A character without a quad has nothing to move but still counts in c and n, so its
            // place in the line is kept.
            if (q < 0 || q >= quads) continue;
            const long c = static_cast<long>(k - lineStart);
            double by = 0;
            switch (align) {
                case HorizontalAligmentType::Left:
                    by = static_cast<double>(c);
                    break;
                // The factors lie evenly around the middle, which stays put: -1, 0, 1 for n = 3
                // and -1.5, -0.5, 0.5, 1.5 for n = 4.
                case HorizontalAligmentType::Center:
                    by = static_cast<double>(c - n / 2) + (n % 2 == 0 ? 0.5 : 0.0);
                    break;
                // The last character stays put: for n = 3 the factors are -2, -1, 0.
                case HorizontalAligmentType::Right:
                    by = static_cast<double>(c - n + 1);
                    break;
            }
            shift[static_cast<size_t>(q)] = static_cast<float>(by * static_cast<double>(Spacing));
        }
        lineStart = lineEnd + 1;
    }
    for (int q = 0; q < quads; ++q) {
        for (int k = 0; k < 4; ++k) {
            // A finite spacing can still leave the float range once multiplied and added, so the
            // sum is tested, not just the setting.
            if (!std::isfinite(vh.vertex(4 * q + k).position.x + shift[static_cast<size_t>(q)])) {
                EngineLog::error("TextSpacing on \"" + sceneObject()->name() + "\": a spacing of " +
                                 std::to_string(Spacing) +
                                 " moves characters out of range; the text is left as it is");
                return;
            }
        }
    }
    for (int q = 0; q < quads; ++q) {
        for (int k = 0; k < 4; ++k) {
            GraphicVertex v = vh.vertex(4 * q + k);
            v.position.x += shift[static_cast<size_t>(q)];
            vh.setVertex(4 * q + k, v);
        }
    }
}
