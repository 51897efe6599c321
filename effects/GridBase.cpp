/*
 * Builds a square array of nodes by probing the physics world once per node, then answers lookups
 * by index, position and neighbourhood. Start-up sets the counts, the diameter and the array
 * before the build, because CreateGrid() reads all of them. Returned node pointers point into that
 * array, so they hold only until it is sized again.
 */
#include "effects/GridBase.h"

#include "engine/MathUtil.h"
#include "engine/Transform.h"

void GridBase::onStarted() {
    m_GridCountX = kGridCount;
    m_GridCountY = kGridCount;
    m_NodeDiameter = 2 * m_NodeRadius;
    // CreateGrid() dereferences At() unchecked, which relies on this size matching the two counts.
    m_Grid.assign(static_cast<size_t>(m_GridCountX) * static_cast<size_t>(m_GridCountY), Node());
    CreateGrid();
}

void GridBase::CreateGrid() {
    if (m_Grid.empty()) return;
    const Vector3 p = transform()->position();
    for (int32_t x = 0; x < m_GridCountX; ++x) {
        for (int32_t y = 0; y < m_GridCountY; ++y) {
            // Centres start one radius inside the low corner: with size 10 and radius 0.5, x
            // indices 0 and 1 lie at -4.5 and -3.5 from the component.
            const Vector3 at(p.x - m_GridSize.x / 2 + m_NodeDiameter * static_cast<float>(x) + m_NodeRadius,
                             p.y,
                             p.z - m_GridSize.y / 2 + m_NodeDiameter * static_cast<float>(y) + m_NodeRadius);
            const bool walk = !Physics::checkSphere(at, m_NodeRadius, m_Layer);
            *At(x, y) = Node(walk, at, x, y);
        }
    }
}

Node* GridBase::At(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= m_GridCountX || y >= m_GridCountY || m_Grid.empty()) return nullptr;
    return &m_Grid[static_cast<size_t>(x) * static_cast<size_t>(m_GridCountY) + static_cast<size_t>(y)];
}

Node* GridBase::GetFromPosition(const Vector3& pos) {
    // A zero grid size divides to an infinity or NaN: clamp01 and the saturating rounding below
    // turn those into an edge node instead of an undefined conversion.
    const float fx = MathUtil::clamp01((pos.x + m_GridSize.x / 2) / m_GridSize.x);
    const float fy = MathUtil::clamp01((pos.z + m_GridSize.y / 2) / m_GridSize.y);
    // The fraction is scaled by the last index, 511, so 0.25 gives 127.75 and rounds to 128.
    const int32_t x = MathUtil::roundToInt(fx * static_cast<float>(m_GridCountX - 1));
    const int32_t y = MathUtil::roundToInt(fy * static_cast<float>(m_GridCountY - 1));
    return At(MathUtil::clamp(x, 0, m_GridCountX - 1), MathUtil::clamp(y, 0, m_GridCountY - 1));
}

std::vector<Node*> GridBase::GetNeighor(const Node& node) {
    std::vector<Node*> out;
    for (int32_t dx = -1; dx <= 1; ++dx) {
        for (int32_t dy = -1; dy <= 1; ++dy) {
            if (dx == 0 && dy == 0) continue;
            // At() gives null outside the grid, so a corner node has three neighbours.
            if (Node* n = At(node.m_GridX + dx, node.m_GridY + dy)) out.push_back(n);
        }
    }
    return out;
}

std::unique_ptr<Component> GridBase::clone() const {
    auto c = std::make_unique<GridBase>();
    c->m_GridSize = m_GridSize;
    c->m_NodeRadius = m_NodeRadius;
    c->m_Layer = m_Layer;
    return c;
}
