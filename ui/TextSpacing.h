#pragma once
// Widens the gaps between the characters of the text beside it by Spacing units per character,
// keeping its left, centre or right alignment: the character at position c of a line of N moves
// right by Spacing × c (left), Spacing × (c − N div 2 + ½ when N is even) (centre) or
// Spacing × (c − N + 1) (right). Lines are the text's line breaks.
//
// Positions count the characters of the line as written, spaces and tabs included (they take
// their place in the line and their gaps widen too), tags excluded (they show nothing). The text
// generator draws no quad for spaces, so each quad is matched to its character through the
// generator's character table rather than by counting six stream vertices per character.
#include "engine/Graphic.h"

class TextSpacing : public MeshModifier {
    ENGINE_COMPONENT(TextSpacing)
    ENGINE_CLONEABLE(TextSpacing)
public:
    enum class HorizontalAligmentType : int { Left = 0, Center = 1, Right = 2 };

    // A spacing that is no finite number leaves the mesh unchanged (an error is logged), and so
    // does one so large that a moved character would leave the range of finite positions.
    float Spacing = 1.0f;

    void modifyMesh(VertexHelper& vh) override;
};
