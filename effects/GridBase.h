#pragma once
// Walkability grid of test scenes for path-finding experiments, with its node record. The game
// never creates it. Main thread only.
#include <cstdint>
#include <memory>
#include <stack>
#include <vector>

#include "engine/Component.h"
#include "engine/Physics.h"
#include "engine/Vector2.h"
#include "engine/Vector3.h"

class Node {
public:
    Node() = default;
    Node(bool canWalk, const Vector3& position, int32_t x, int32_t y)
        : m_CanWalk(canWalk), m_WorldPos(position), m_GridX(x), m_GridY(y) {}

    int32_t FCost() const { return m_gCost + m_hCost; }

    bool m_CanWalk = false;
    Vector3 m_WorldPos;
    int32_t m_GridX = 0;
    int32_t m_GridY = 0;
    int32_t m_gCost = 0;
    int32_t m_hCost = 0;
    Node* m_Parent = nullptr;  // a node of the same grid
};

class GridBase : public Behaviour {
    ENGINE_COMPONENT(GridBase)

public:
    static constexpr int32_t kGridCount = 512;

    // Set on the scene.
    Vector2 m_GridSize;
    float m_NodeRadius = 0;
    int32_t m_Layer = 0;  // layer mask of the obstacles

    std::stack<Node*> m_Path;
    float m_NodeDiameter = 0;
    int32_t m_GridCountX = 0;
    int32_t m_GridCountY = 0;

    // Sizes the grid (512 x 512 nodes) and builds it.
    void onStarted() override;
    // Places every node around the component's position; a node is walkable when no obstacle
    // collider touches the sphere of the node radius around it.
    void CreateGrid();
    // The node nearest to a point, the grid taken as centred on the world origin; null before the
    // grid exists.
    Node* GetFromPosition(const Vector3& pos);
    // The up to eight nodes around `node`, x offset outer and y offset inner, inside the grid.
    std::vector<Node*> GetNeighor(const Node& node);

    Node* At(int32_t x, int32_t y);

    // A copy takes the settings; it builds its own grid when it first runs.
    std::unique_ptr<Component> clone() const override;

private:
    std::vector<Node> m_Grid;  // x-major: m_Grid[x * m_GridCountY + y]
};
