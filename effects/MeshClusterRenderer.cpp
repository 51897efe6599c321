/*
 * Packs static meshes into GPU buffers once, then culls and draws them each frame with a single
 * indirect draw. Process() checks the inputs, finds the kernel and has InitializeBuffers() write
 * the vertices, the padded indices, one chunk record per mesh and one bounds-and-matrix record per
 * cluster; _complate then opens onFrame(). Each frame the kernel appends surviving cluster ids to
 * the output buffer, their count is copied into the draw arguments, and the material reads the
 * same buffer as its instance list. The public buffer fields are weak references, while m_owned
 * lists what ReleaseBuffers() must destroy.
 */
#include "effects/MeshClusterRenderer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <unordered_map>

#include "effects/CullTool.h"
#include "effects/MeshClusterLayer.h"
#include "effects/MeshClusterRecords.h"
#include "engine/Camera.h"
#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/GpuDraws.h"
#include "engine/LightmapSettings.h"
#include "engine/MeshHolder.h"
#include "engine/Transform.h"

namespace {

// The engine's "no lightmap" marker on renderers that were never baked.
constexpr int kEngineNoLightmap = 65534;
constexpr float kBoundsSize = 1501;

// One mesh taking part. Its position in the chunk list is the chunkindex its clusters carry, and
// the raw pointers are used only while InitializeBuffers() runs.
struct Chunk {
    MeshHolder* holder;
    MeshRenderer* renderer;  // may be null
};

}  // namespace

MeshClusterRenderer::~MeshClusterRenderer() {
    ReleaseBuffers();
}

// The list is emptied after the destruction, so onDestroyed() followed by the destructor does not
// destroy anything twice.
void MeshClusterRenderer::ReleaseBuffers() {
    for (const WeakRef<Object>& o : m_owned) Object::destroyImmediate(o.get());
    m_owned.clear();
}

void MeshClusterRenderer::onDestroyed() {
    ReleaseBuffers();
}

void MeshClusterRenderer::Process() {
    bounds = Bounds(Vector3(0, 0, 0), Vector3(kBoundsSize, kBoundsSize, kBoundsSize));
    ComputeShader* cs = compute.get();
    if (!root || !material || !cs) {
        EngineLog::error("MeshClusterRenderer on \"" + sceneObject()->name() +
                         "\": needs a root, a material and a compute shader; it stays idle");
        return;
    }
    kernel = cs->findKernel("Culling");
    if (kernel < 0) return;  // findKernel logged it
    InitializeBuffers();
    // Set even when nothing was packed; onFrame() also tests totalclustercount, so an empty root
    // draws nothing.
    _complate = true;
}

void MeshClusterRenderer::InitializeBuffers() {
    ReleaseBuffers();
    _meshrenderers.clear();
    totalclustercount = 0;

    // The drawn mesh only supplies corner numbers: x holds 0 to 35 and the triangles use them in
    // order, one instance per cluster. The real positions are in the vertex buffer.
    auto* cluster = Own(new Mesh("MeshClusterRenderMesh"));
    std::vector<Vector3> corners(kClusterIndices);
    std::vector<int32_t> order(kClusterIndices);
    for (int i = 0; i < kClusterIndices; ++i) {
        corners[static_cast<size_t>(i)] = Vector3(static_cast<float>(i), 0, 0);
        order[static_cast<size_t>(i)] = i;
    }
    cluster->setVertices(std::move(corners));
    cluster->setTriangles(std::move(order));
    rendermesh = WeakRef<Mesh>(cluster);

    // Which meshes take part, opaque ones first.
    std::vector<Chunk> opaque, alpha;
    SceneObject* top = root.get();
    if (!top) return;
    for (MeshHolder* holder : top->getAllInChildren<MeshHolder>(true)) {
        SceneObject* o = holder->sceneObject();
        if (!o->activeSelf()) continue;
        MeshRenderer* r = o->get<MeshRenderer>();
        if (r && !r->enabled()) continue;
        // A holder without a mesh has nothing to pack (and nothing to read positions from).
        if (!holder->sharedMesh()) continue;
        const MeshClusterLayer* layer = o->get<MeshClusterLayer>();
        // A mesh without a layer component counts as opaque, while one whose component keeps its
        // default of None is left out.
        const int type = layer ? layer->layertype : MeshClusterLayer_Opaque;
        if (type == MeshClusterLayer_None) continue;
        (type == MeshClusterLayer_Alpha ? alpha : opaque).push_back({holder, r});
        if (r) _meshrenderers.emplace_back(r);
    }
    // Alpha chunks go after the opaque ones, so their clusters get the higher ids in the index
    // buffer and the input list.
    std::vector<Chunk> chunks = std::move(opaque);
    chunks.insert(chunks.end(), alpha.begin(), alpha.end());
    if (chunks.empty()) return;  // nothing to draw: no buffers

    // Chunk records and the de-duplicated texture lists.
    std::vector<MeshChunkProperties> chunkRecords(chunks.size());
    std::vector<Texture2D*> diffuse, occlusion;
    std::unordered_map<std::string, int> textureIndex;
    for (size_t i = 0; i < chunks.size(); ++i) {
        MeshChunkProperties& c = chunkRecords[i];
        const MeshRenderer* r = chunks[i].renderer;
        if (!r) continue;  // no renderer: no lightmap and no texture
        // The record says -1 for no lightmap, the value a chunk without a renderer keeps by
        // default.
        c.lightmapindex = r->lightmapIndex() == kEngineNoLightmap ? -1 : r->lightmapIndex();
        const Vector4& so = r->lightmapScaleOffset();
        c.lightmapuvparameter[0] = so.x;
        c.lightmapuvparameter[1] = so.y;
        c.lightmapuvparameter[2] = so.z;
        c.lightmapuvparameter[3] = so.w;
        const Material* m = r->sharedMaterial();
        Texture2D* main = m ? m->mainTexture() : nullptr;
        if (!main) continue;
        // Textures are matched by name, not by pointer, so different textures need different
        // names. Materials using textures A, B, A get the indices 0, 1, 0.
        auto [it, fresh] = textureIndex.try_emplace(main->name(), static_cast<int>(diffuse.size()));
        if (fresh) {
            diffuse.push_back(main);
            // Pushed in step with diffuse, so one textureindex selects the slice in both arrays.
            // The entry comes from the first material that brought the texture and may be null.
            occlusion.push_back(m->getTexture("_OcclusionMap"));
        }
        c.textureindex = it->second;
    }

    // Vertices shared by mesh name; indices per mesh, padded to whole clusters.
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<int> clusterChunk;
    std::unordered_map<std::string, uint32_t> rangeStart;
    for (size_t i = 0; i < chunks.size(); ++i) {
        const Mesh& mesh = *chunks[i].holder->sharedMesh();
        // Meshes of the same name share the first one's vertex range, so equal names must mean
        // equal vertices. The stored value is the range's first vertex.
        auto [it, fresh] = rangeStart.try_emplace(mesh.name(), static_cast<uint32_t>(vertices.size()));
        if (fresh) {
            const auto& pos = mesh.vertices();
            const auto& nor = mesh.normals();
            const auto& uv0 = mesh.uv(0);
            const auto& uv1 = mesh.uv(1);
            for (size_t v = 0; v < pos.size(); ++v) {
                Vertex out;
                out.vertex[0] = pos[v].x;
                out.vertex[1] = pos[v].y;
                out.vertex[2] = pos[v].z;
                // Normals and uvs may be shorter than the positions; the vertices beyond their end
                // keep zeros.
                if (v < nor.size()) {
                    out.normal[0] = nor[v].x;
                    out.normal[1] = nor[v].y;
                    out.normal[2] = nor[v].z;
                }
                if (v < uv0.size()) {
                    out.uv1[0] = uv0[v].x;
                    out.uv1[1] = uv0[v].y;
                }
                if (v < uv1.size()) {
                    out.uv2[0] = uv1[v].x;
                    out.uv2[1] = uv1[v].y;
                }
                vertices.push_back(out);
            }
        }
        // A mesh without triangles adds no clusters, but its chunk record stays, so the indices of
        // later chunks still match.
        if (mesh.subMeshCount() == 0) continue;
        const std::vector<int32_t>& tri = mesh.triangles(0);
        if (tri.empty()) continue;
        // Local indices are moved to the mesh's range: with a start of 100, index 5 becomes 105.
        // The loop after this repeats the last index up to a multiple of 36, so 42 indices become
        // 72 and the 30 extra form triangles without area.
        for (int32_t t : tri) indices.push_back(it->second + static_cast<uint32_t>(t));
        while (indices.size() % kClusterIndices != 0) indices.push_back(indices.back());
        // Rounded up to agree with the padding: 42 indices give (42 + 35) / 36 = 2 clusters. Each
        // mesh therefore starts on a cluster boundary, and cluster k owns indices 36k to 36k + 35.
        const size_t clusters = (tri.size() + kClusterIndices - 1) / kClusterIndices;
        clusterChunk.insert(clusterChunk.end(), clusters, static_cast<int>(i));
    }
    totalclustercount = static_cast<int32_t>(clusterChunk.size());
    if (totalclustercount == 0) {
        _meshrenderers.clear();  // nothing replaces them: they keep drawing
        return;
    }

    auto* vb = Own(new ComputeBuffer("VertexBuffer", static_cast<int>(vertices.size()), Vertex::Size()));
    vb->setData(vertices);
    vertexbuffer = WeakRef<ComputeBuffer>(vb);
    auto* ib = Own(new ComputeBuffer("IndexBuffer", static_cast<int>(indices.size()), 4));
    ib->setData(indices);
    indexbuffer = WeakRef<ComputeBuffer>(ib);
    auto* cb = Own(new ComputeBuffer("ChunkParameter", static_cast<int>(chunkRecords.size()),
                                     MeshChunkProperties::Size()));
    cb->setData(chunkRecords);
    chunkparameter = WeakRef<ComputeBuffer>(cb);

    // Without a main texture on any chunk no arrays are made, and onFrame() then leaves the
    // material's array slots alone.
    if (!diffuse.empty()) {
        const int n = static_cast<int>(diffuse.size());
        auto* d =
            Own(new Texture2DArray("DiffuseTexArray", diffusewidth, diffuseheight, n, diffuseformat, false));
        auto* oc = Own(new Texture2DArray("OcclusionTexArray", occlusionwidth, occlusionheight, n,
                                          occlusionformat, false));
        for (int i = 0; i < n; ++i) {
            d->copyTexture(*diffuse[static_cast<size_t>(i)], i);
            if (Texture2D* o = occlusion[static_cast<size_t>(i)]) oc->copyTexture(*o, i);
        }
        diffusetexarray = WeakRef<Texture2DArray>(d);
        occlusiontexarray = WeakRef<Texture2DArray>(oc);
    }

    args[0] = kClusterIndices;
    // This is only the starting instance count; onFrame() replaces it with the number of surviving
    // clusters before each draw.
    args[1] = static_cast<uint32_t>(totalclustercount);
    args[2] = 0;  // index start
    args[3] = 0;  // base vertex
    args[4] = 0;
    auto* ab = Own(new ComputeBuffer("ArgsBuffer", 1, static_cast<int>(sizeof(args)),
                                     ComputeBufferType::IndirectArguments));
    ab->setData(args, sizeof(args));
    argsBuffer = WeakRef<ComputeBuffer>(ab);

    std::vector<MeshClusterProperties> clusterRecords(clusterChunk.size());
    for (size_t k = 0; k < clusterChunk.size(); ++k) {
        MeshClusterProperties& c = clusterRecords[k];
        // The box starts inverted so that the first corner sets both ends, which holds for
        // coordinates between -10000 and 10000. It stays in object space, and the matrix in the
        // same record places it in the world.
        const float lo[4] = {10000, 10000, 10000, 1}, hi[4] = {-10000, -10000, -10000, 1};
        std::memcpy(c.boundMin, lo, sizeof(lo));
        std::memcpy(c.boundMax, hi, sizeof(hi));
        for (int j = 0; j < kClusterIndices; ++j) {
            const Vertex& v = vertices[indices[k * kClusterIndices + static_cast<size_t>(j)]];
            for (int a = 0; a < 3; ++a) {
                c.boundMin[a] = std::min(c.boundMin[a], v.vertex[a]);
                c.boundMax[a] = std::max(c.boundMax[a], v.vertex[a]);
            }
        }
        c.chunkindex = clusterChunk[k];
        // The matrix is read once, at packing, so moving an object later does not move its
        // clusters.
        const Matrix4x4& m =
            chunks[static_cast<size_t>(clusterChunk[k])].holder->transform()->localToWorldMatrix();
        std::memcpy(c.Matrix, m.m, sizeof(c.Matrix));
    }
    auto* cp = Own(new ComputeBuffer("ClusterParameter", totalclustercount, MeshClusterProperties::Size()));
    cp->setData(clusterRecords);
    clusterparameter = WeakRef<ComputeBuffer>(cp);

    std::vector<uint32_t> ids(static_cast<size_t>(totalclustercount));
    // The kernel's input is the fixed list 0 to count - 1; culling never rewrites it.
    for (size_t k = 0; k < ids.size(); ++k) ids[k] = static_cast<uint32_t>(k);
    auto* in = Own(new ComputeBuffer("Input", totalclustercount, 4));
    in->setData(ids);
    input = WeakRef<ComputeBuffer>(in);
    // Room for every cluster, so a frame in which all of them survive still fits.
    output = WeakRef<ComputeBuffer>(
        Own(new ComputeBuffer("Output", totalclustercount, 4, ComputeBufferType::Append)));

    // Done last, once the buffers exist, so that the early returns above leave the meshes to their
    // own renderers.
    for (const WeakRef<MeshRenderer>& r : _meshrenderers)
        if (MeshRenderer* mr = r.get()) mr->setEnabled(false);
}

void MeshClusterRenderer::onFrame() {
    if (!_complate || !render || totalclustercount == 0) return;
    ComputeShader* cs = compute.get();
    Material* mat = material.get();
    Camera* cam = Camera::main();
    ComputeBuffer *clusters = clusterparameter.get(), *in = input.get(), *out = output.get(),
                  *argBuf = argsBuffer.get();
    // These objects are held weakly, so they are resolved again each frame and the frame is
    // skipped if one is gone.
    if (!cs || !mat || !cam || !clusters || !in || !out || !argBuf) return;

    cs->setBuffer(kernel, "_clusterparameter", clusters);
    cs->setBuffer(kernel, "_input", in);
    // An append buffer keeps its counter between dispatches; without the reset, survivors of
    // earlier frames would pile up.
    out->setCounterValue(0);
    cs->setBuffer(kernel, "_output", out);
    cs->setInt("instanceCount", totalclustercount);
    const std::array<Vector4, 6> planes = CullTool::GetFrustumPlane(*cam);
    cs->setVectorArray("planes", std::vector<Vector4>(planes.begin(), planes.end()));
    // The view matrix applies first and the projection second, taking world positions to clip
    // space.
    const Matrix4x4 vp =
        GpuDraws::gpuProjectionMatrix(cam->projectionMatrix(), false) * cam->worldToCameraMatrix();
    cs->setFloats("matrixvp", std::vector<float>(vp.m, vp.m + 16));
    // The extra group covers the remainder: 1000 clusters give 1000 / 640 + 1 = 2 groups. An exact
    // multiple such as 1280 gets 3, one more than it fills, while instanceCount carries the real
    // total.
    cs->dispatch(kernel, totalclustercount / kClustersPerGroup + 1, 1, 1);

    // Must follow the dispatch: it writes the append counter over args[1], at byte offset 4,
    // without the CPU reading the count back.
    ComputeBuffer::copyCount(*out, *argBuf, 4);

    mat->setInt("_instanceindexcount", kClusterIndices);
    if (Texture2DArray* d = diffusetexarray.get()) mat->setTextureArray("_diffusetexarray", d);
    if (Texture2DArray* o = occlusiontexarray.get()) mat->setTextureArray("_occlusiontexarray", o);
    const std::vector<LightmapData>& maps = LightmapSettings::lightmaps();
    // The shader's names count from 1, so lightmap 0 goes to _LightMapTex1.
    for (size_t i = 0; i < maps.size(); ++i)
        mat->setTexture("_LightMapTex" + std::to_string(i + 1), maps[i].color.get());
    mat->setBuffer("_clusterparameter", clusters);
    mat->setBuffer("_chunkparameter", chunkparameter.get());
    // For the draw, _input is the kernel's output, not the full id list that the kernel itself
    // reads under that name.
    mat->setBuffer("_input", out);
    mat->setBuffer("_indexbuffer", indexbuffer.get());
    mat->setBuffer("_vertexbuffer", vertexbuffer.get());

    GpuDraws::drawMeshInstancedIndirect(rendermesh.get(), 0, mat, bounds, argBuf, 0, ShadowCastingMode::Off,
                                        true);
}

// The buffers, the kernel index and _complate keep their defaults, so a copy neither draws nor
// destroys what its source owns.
std::unique_ptr<Component> MeshClusterRenderer::clone() const {
    auto c = std::make_unique<MeshClusterRenderer>();
    c->render = render;
    c->diffusewidth = diffusewidth;
    c->diffuseheight = diffuseheight;
    c->diffuseformat = diffuseformat;
    c->occlusionwidth = occlusionwidth;
    c->occlusionheight = occlusionheight;
    c->occlusionformat = occlusionformat;
    c->root = root;
    c->material = material;
    c->compute = compute;
    return c;
}

// The material and the compute shader stay shared with the source.
void MeshClusterRenderer::remapReferences(const CloneMap& map) {
    root = map.remap(root);
}
