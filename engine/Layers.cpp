/*
 * Keeps one program-wide table of 32 layer names, built on first use and searched in order, so a
 * name given to two layers finds the lower one.
 */
#include "engine/Layers.h"

#include <array>

namespace {
using Table = std::array<std::string, Layers::kCount>;

Table builtIn() {
    Table t;
    t[Layers::kDefault] = "Default";
    t[Layers::kUI] = "UI";
    t[Layers::kPlayer] = "Player";
    t[Layers::kIgnoreRender] = "IgnoreRender";
    return t;
}

Table& table() {
    static Table t = builtIn();
    return t;
}
}  // namespace

void Layers::reset() {
    table() = builtIn();
}

int Layers::nameToLayer(std::string_view name) {
    // Unnamed layers hold empty text, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    const Table& t = table();
    for (int i = 0; i < kCount; ++i) {
        if (t[i] == name) return i;
    }
    return -1;
}

std::string Layers::layerToName(int layer) {
    if (layer < 0 || layer >= kCount) return {};
    return table()[layer];
}

bool Layers::setLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kCount) return false;
    table()[layer] = std::move(name);
    return true;
}
