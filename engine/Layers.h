// Layer numbers 0..31 and their names.
#pragma once

#include <string>
#include <string_view>

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kUI = 5;
    static constexpr int kPlayer = 8;
    static constexpr int kIgnoreRender = 9;

    // The layer with that exact name, or -1.
    static int nameToLayer(std::string_view name);
    // The layer's name, or empty text for an unnamed or out-of-range layer.
    static std::string layerToName(int layer);
    // Names a layer (8..31 are free for projects; 0..7 may be renamed too). False when out of range.
    static bool setLayerName(int layer, std::string name);
    // Back to the built-in table.
    static void reset();
};
