#pragma once
// The mesh cluster renderer's GPU records, tightly packed as the culling kernel and the cluster
// shader read them (little-endian 4-byte fields).
#include <cstdint>

struct MeshChunkProperties {
    int32_t textureindex = -1;
    int32_t lightmapindex = -1;
    float lightmapuvparameter[4] = {1, 1, 0, 0};

    static constexpr int Size() { return 24; }
};

struct MeshClusterProperties {
    float boundMin[4] = {0, 0, 0, 0};
    float boundMax[4] = {0, 0, 0, 0};
    float Matrix[16] = {};  // object to world, column-major
    int32_t chunkindex = -1;

    static constexpr int Size() { return 100; }
};

struct Vertex {
    float vertex[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    float uv1[2] = {0, 0};
    float uv2[2] = {0, 0};

    static constexpr int Size() { return 40; }
};

static_assert(sizeof(MeshChunkProperties) == MeshChunkProperties::Size());
static_assert(sizeof(MeshClusterProperties) == MeshClusterProperties::Size());
static_assert(sizeof(Vertex) == Vertex::Size());
