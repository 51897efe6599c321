// The mesh cluster renderer: frustum planes of real cameras, the culling rule on cluster bounds,
// the packing of meshes under a root into GPU records, and the recorded cull-and-draw step.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/CullTool.h"
#include "effects/MeshClusterLayer.h"
#include "effects/MeshClusterRecords.h"
#include "effects/MeshClusterRenderer.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/GpuDraws.h"
#include "engine/LightmapSettings.h"
#include "engine/MeshHolder.h"
#include "engine/Transform.h"

namespace {

// Signed: positive on the side the normal points to, negative on the other, 0 on the plane. It is
// a true length only for a unit normal, but the callers use only the sign.
float Distance(const Vector4& plane, const Vector3& p) {
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

// The planes' normals point out of the frustum, so one positive distance is enough to be outside.
// A point exactly on a plane counts as inside, and an all-zero plane, which gives 0 for every
// point, excludes nothing.
bool Inside(const std::array<Vector4, 6>& planes, const Vector3& p) {
    for (const Vector4& pl : planes)
        if (Distance(pl, p) > 0) return false;
    return true;
}

// A local box [lo, hi] placed by a translation.
MeshClusterProperties Box(Vector3 lo, Vector3 hi, Vector3 at = {0, 0, 0}) {
    // Only the bounds and the matrix are filled in, which is what the visibility cases built from
    // this box vary.
    MeshClusterProperties c;
    // The fourth component is 1, as for a point in homogeneous coordinates, so the translation in
    // a 4x4 matrix acts on the corner.
    c.boundMin[0] = lo.x, c.boundMin[1] = lo.y, c.boundMin[2] = lo.z, c.boundMin[3] = 1;
    c.boundMax[0] = hi.x, c.boundMax[1] = hi.y, c.boundMax[2] = hi.z, c.boundMax[3] = 1;
    const Matrix4x4 m = Matrix4x4::translate(at);
    // A raw copy, so both arrays must keep the same element order. The translation sits in
    // elements 12 to 14, as the packing test reads it.
    std::memcpy(c.Matrix, m.m, sizeof(c.Matrix));
    return c;
}

class MeshCluster : public ::testing::Test {
protected:
    void SetUp() override { Engine::reset(); }
    void TearDown() override { Engine::reset(); }

    // A camera at `at` looking along +Z (turned by `yaw`), 90 degrees high, twice as wide, 0.5..10.
    Camera* MakeCamera(const Vector3& at, float yaw = 0, const char* name = "Main Camera") {
        SceneObject* o = SceneObject::create(name);
        o->transform()->setPosition(at);
        o->transform()->setEulerAngles(Vector3(0, yaw, 0));
        Camera* c = o->add<Camera>();
        // The renderer works with the main camera, so a test that needs a frame without one must
        // step before calling this.
        c->setMain(true);
        // At 90 degrees the half height equals the distance ahead, since tan(45) is 1, and the
        // aspect of 2 doubles it sideways. Five units ahead the view reaches 5 up and down and 10
        // left and right, which the expected values rely on.
        c->setFieldOfView(90);
        c->setAspect(2);
        c->setNearClipPlane(0.5f);
        c->setFarClipPlane(10);
        return c;
    }

    // A mesh of `triangles` triangles named `name`, vertices along x.
    static Mesh* MakeMesh(const std::string& name, int triangles, float scale = 1) {
        auto* m = new Mesh(name);
        std::vector<Vector3> v;
        std::vector<Vector3> n;
        std::vector<Vector2> uv;
        // No vertex is shared between triangles, so there are three per triangle. With a scale of
        // 1 the x of a vertex is its own index, which lets the packing test tell from a coordinate
        // or a bound which vertices were taken.
        for (int i = 0; i < triangles * 3; ++i) {
            v.emplace_back(scale * static_cast<float>(i), static_cast<float>(i % 3), -1.0f);
            n.emplace_back(0, 1, 0);
            uv.emplace_back(0.5f, static_cast<float>(i));
        }
        // The indices simply count up: 4 triangles give 0 to 11. Any offset or repetition seen in
        // the packed index buffer therefore comes from the packing.
        std::vector<int32_t> idx(v.size());
        for (size_t i = 0; i < idx.size(); ++i) idx[i] = static_cast<int32_t>(i);
        m->setVertices(v);
        m->setNormals(n);
        m->setUV(0, uv);
        m->setTriangles(idx);
        return m;
    }
    // A child with a mesh holder and, unless `noRenderer`, a mesh renderer with `mat`.
    SceneObject* Part(SceneObject* parent, const char* name, Mesh* mesh, Material* mat,
                      bool noRenderer = false) {
        SceneObject* o = SceneObject::create(name, parent->transform());
        o->add<MeshHolder>()->setSharedMesh(mesh);
        // With a null material the part still has a renderer, which is a different case from
        // having no renderer at all.
        if (!noRenderer) o->add<MeshRenderer>()->setSharedMaterial(mat);
        return o;
    }
    static Material* TexturedMaterial(const char* texture, bool occlusion) {
        // The texture's name is what the packing test later finds as a slice's source, with "_ao"
        // added for the occlusion map.
        auto* m = new Material(std::string("mat_") + texture);
        m->setMainTexture(new Texture2D(texture, 1024, 1024, TextureFormat::BC7));
        if (occlusion)
            m->setTexture("_OcclusionMap",
                          new Texture2D(std::string(texture) + "_ao", 256, 256, TextureFormat::BC7));
        return m;
    }
    MeshClusterRenderer* MakeRenderer(SceneObject* rootObj, bool withKernel = true) {
        SceneObject* o = SceneObject::create("clusters");
        auto* r = o->add<MeshClusterRenderer>();
        r->root = WeakRef<SceneObject>(rootObj);
        r->material = WeakRef<Material>(new Material("cluster"));
        // Process looks for a kernel named "Culling". A shader that only has "Other" makes it log
        // an error and leave the renderer unprepared.
        r->compute = WeakRef<ComputeShader>(new ComputeShader("cull", {withKernel ? "Culling" : "Other"}));
        return r;
    }
    LogCapture log;
};

TEST_F(MeshCluster, PlanesFromANormalAndFromThreePoints) {
    // A plane holds its normal and the offset w that makes normal * point + w zero on it. Here w =
    // -(0 * 5 + 1 * 2 + 0 * -3) = -2.
    const Vector4 p = CullTool::GetPlane(Vector3(0, 1, 0), Vector3(5, 2, -3));
    EXPECT_EQ(p, Vector4(0, 1, 0, -2));
    // The edges from the first point are (1, 0, 0) and (0, 1, 0), and their cross product is (0,
    // 0, 1). The order of the points sets the sign: swapping the last two would turn the normal
    // round.
    const Vector4 q = CullTool::GetPlane(Vector3(0, 0, 4), Vector3(1, 0, 4), Vector3(0, 1, 4));
    EXPECT_TRUE(Vector3(q.x, q.y, q.z) == Vector3(0, 0, 1));
    EXPECT_FLOAT_EQ(q.w, -4);
    // Collinear points give no normal: a zero plane that keeps everything.
    EXPECT_EQ(CullTool::GetPlane(Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2)), Vector4(0, 0, 0, 0));
}

TEST_F(MeshCluster, FarCornersAndFrustumOfARealCamera) {
    Camera* cam = MakeCamera(Vector3(1, 2, 3));
    // h = 10 * tan(45) = 10, w = 20, centre (1, 2, 13).
    const auto far = CullTool::GetCameraFarClipPlanePoint(*cam);
    // The corners come as bottom left, bottom right, top left, top right: x is 1 - 20 or 1 + 20, y
    // is 2 - 10 or 2 + 10.
    EXPECT_TRUE(far[0] == Vector3(-19, -8, 13));
    EXPECT_TRUE(far[1] == Vector3(21, -8, 13));
    EXPECT_TRUE(far[2] == Vector3(-19, 12, 13));
    EXPECT_TRUE(far[3] == Vector3(21, 12, 13));

    const auto planes = CullTool::GetFrustumPlane(*cam);
    struct Case {
        Vector3 point;
        bool inside;
    };
    // Most points lie 0.1 either side of a border, so a small error in a plane shows. At z = 8,
    // five ahead of the camera, x runs from -9 to 11 and y from -3 to 7; along the axis the view
    // runs from z = 3.5 to 13.
    const Case cases[] = {
        {{1, 2, 8}, true},     {{1, 2, 3.6f}, true},   {{1, 2, 3.4f}, false},  // near at 3.5
        {{1, 2, 12.9f}, true}, {{1, 2, 13.1f}, false}, {{1, 2, 0}, false},     // behind
        {{10.9f, 2, 8}, true}, {{11.1f, 2, 8}, false}, {{-8.9f, 2, 8}, true},  // half width 10, 5 ahead
        {{1, 6.9f, 8}, true},  {{1, 7.1f, 8}, false},  {{1, -3.1f, 8}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Inside(planes, c.point), c.inside) << c.point.x << "," << c.point.y << "," << c.point.z;
    // Which plane sees which side, in the documented order.
    EXPECT_GT(Distance(planes[0], Vector3(-30, 2, 8)), 0);  // left
    EXPECT_GT(Distance(planes[1], Vector3(30, 2, 8)), 0);   // right
    EXPECT_GT(Distance(planes[2], Vector3(1, -30, 8)), 0);  // bottom
    EXPECT_GT(Distance(planes[3], Vector3(1, 30, 8)), 0);   // top
    // This is the camera's own position, half a unit short of the near plane.
    EXPECT_GT(Distance(planes[4], Vector3(1, 2, 3)), 0);    // near
    EXPECT_GT(Distance(planes[5], Vector3(1, 2, 14)), 0);   // far

    // Turned a quarter: looking along +X.
    Camera* turned = MakeCamera(Vector3(0, 0, 0), 90, "side");
    const auto side = CullTool::GetFrustumPlane(*turned);
    // The second point would be in view of an unturned camera, so the pair shows that the planes
    // follow the rotation.
    EXPECT_TRUE(Inside(side, Vector3(5, 0, 0)));
    EXPECT_FALSE(Inside(side, Vector3(0, 0, 5)));
}

TEST_F(MeshCluster, ClusterBoxesAgainstTheFrustum) {
    Camera* cam = MakeCamera(Vector3(0, 0, 0));
    const auto planes = CullTool::GetFrustumPlane(*cam);
    struct Case {
        const char* what;
        MeshClusterProperties box;
        bool visible;
    };
    // Each hidden box lies wholly beyond one plane, while each visible one has a corner in view.
    // In the last case only the corners at x = -9.5, z = 5 are inside, where the half width is 10;
    // at z = 4 it is 8, so the box's near face is outside.
    const Case cases[] = {
        {"ahead", Box({-1, -1, 4}, {1, 1, 6}), true},
        {"behind", Box({-1, -1, -6}, {1, 1, -4}), false},
        {"straddles the near plane", Box({-1, -1, -1}, {1, 1, 1}), true},
        {"past the far plane", Box({-1, -1, 11}, {1, 1, 12}), false},
        {"straddles the far plane", Box({-1, -1, 9}, {1, 1, 12}), true},
        {"far left", Box({-40, -1, 4}, {-30, 1, 6}), false},
        {"moved into view by its matrix", Box({-1, -1, -1}, {1, 1, 1}, {0, 0, 5}), true},
        {"moved out of view by its matrix", Box({-1, -1, 4}, {1, 1, 6}, {0, 50, 0}), false},
        {"corner clips the left plane", Box({-11, 0, 4}, {-9.5f, 1, 5}), true},
    };
    for (const Case& c : cases) EXPECT_EQ(CullTool::IsClusterVisible(c.box, planes), c.visible) << c.what;
}

TEST_F(MeshCluster, PackingCollectsLayersAndBuildsTheGpuRecords) {
    SceneObject* top = SceneObject::create("root");
    // Moving the root shows that cluster matrices are world matrices: the 100 turns up in
    // Matrix[14] of a child that has no z offset of its own.
    top->transform()->setPosition(Vector3(0, 0, 100));
    Material* stone = TexturedMaterial("stone", true);
    Material* stone2 = new Material("stone copy");
    stone2->setMainTexture(stone->mainTexture());  // the same texture by name: one slice
    Material* glass = TexturedMaterial("glass", false);
    Mesh* rock = MakeMesh("rock", 4);      // 12 indices: one padded cluster
    Mesh* wall = MakeMesh("wall", 14);     // 42 indices: two clusters
    // The name alone decides the reuse. This mesh has 3 indices of its own, but its part gets
    // rock's 12 and none of its vertices are packed.
    Mesh* rockTwin = MakeMesh("rock", 1);  // same name: reuses rock's range

    SceneObject* a = Part(top, "a", rock, stone);
    // 65534 stands for a renderer without a lightmap and is packed as -1.
    a->get<MeshRenderer>()->setLightmapIndex(65534);
    SceneObject* win = Part(top, "window", wall, glass);
    // The window is created second but packed last, because alpha parts follow all opaque ones.
    win->add<MeshClusterLayer>()->layertype = MeshClusterLayer_Alpha;
    SceneObject* b = Part(top, "b", wall, stone2);
    b->get<MeshRenderer>()->setLightmapIndex(2);
    b->get<MeshRenderer>()->setLightmapScaleOffset(Vector4(0.5f, 0.25f, 0.1f, 0.2f));
    b->transform()->setLocalPosition(Vector3(3, 0, 0));
    Part(top, "twin", rockTwin, stone)->transform()->setLocalPosition(Vector3(0, 7, 0));
    Part(top, "bare", rock, nullptr, true);  // no renderer: packed, no texture or lightmap
    // A layer component left at None keeps the part out, whereas a part with no layer component
    // counts as opaque.
    Part(top, "skipped", rock, stone)->add<MeshClusterLayer>();  // None
    Part(top, "hidden", rock, stone)->setActive(false);
    Part(top, "off", rock, stone)->get<MeshRenderer>()->setEnabled(false);
    Part(top, "empty", nullptr, stone);
    // Only the parent's renderer is off, not its object. It drops out itself, but the walk still
    // goes down to its child.
    SceneObject* inactiveParent = Part(top, "parent-off", rock, stone);
    inactiveParent->get<MeshRenderer>()->setEnabled(false);
    Part(inactiveParent, "child-of-off", rock, stone);  // active itself: packed

    MeshClusterRenderer* r = MakeRenderer(top);
    r->Process();
    ASSERT_TRUE(r->_complate);
    EXPECT_EQ(r->bounds.size(), Vector3(1501, 1501, 1501));

    // Chunks: opaque a, b, twin, bare, child-of-off in tree order, then the alpha window.
    const auto chunks = r->chunkparameter->getData<MeshChunkProperties>();
    // Eleven parts were made. "skipped", "hidden", "off", "empty" and "parent-off" are left out,
    // which leaves six.
    ASSERT_EQ(chunks.size(), 6u);
    struct ChunkCase {
        int texture, lightmap;
        float uv0;
    };
    // Slice 0 is stone, shared by the material copy on b, and slice 1 is glass; -1 marks no
    // texture or no lightmap. Without a lightmap the first uv parameter is 1, while b carries its
    // own scale of 0.5.
    const ChunkCase expect[] = {{0, -1, 1}, {0, 2, 0.5f}, {0, -1, 1}, {-1, -1, 1}, {0, -1, 1}, {1, -1, 1}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(chunks[i].textureindex, expect[i].texture) << i;
        EXPECT_EQ(chunks[i].lightmapindex, expect[i].lightmap) << i;
        EXPECT_EQ(chunks[i].lightmapuvparameter[0], expect[i].uv0) << i;
    }
    EXPECT_EQ(chunks[1].lightmapuvparameter[3], 0.2f);

    // Vertices: rock's 12 and wall's 42, once each.
    EXPECT_EQ(r->vertexbuffer->count(), 12 + 42);
    const auto verts = r->vertexbuffer->getData<Vertex>();
    // Rock fills slots 0 to 11, so slot 13 is wall's vertex 1, with x = 1 and a v coordinate of 1.
    EXPECT_EQ(verts[13].vertex[0], 1);
    EXPECT_EQ(verts[13].normal[1], 1);
    EXPECT_EQ(verts[13].uv1[1], 1);
    EXPECT_EQ(verts[13].uv2[0], 0);  // no second set

    // Clusters: a 1, b 2, twin 1, bare 1, child 1, window 2.
    EXPECT_EQ(r->totalclustercount, 8);
    const auto idx = r->indexbuffer->getData<uint32_t>();
    ASSERT_EQ(idx.size(), 8u * 36);
    EXPECT_EQ(idx[11], 11u);
    // Every cluster must fill its 36 slots because all are drawn with the same index count.
    // Repeating one index makes triangles without area, which draw nothing.
    EXPECT_EQ(idx[12], 11u);  // padding repeats the last index
    EXPECT_EQ(idx[36], 12u);  // b starts in wall's range
    // b's two clusters fill slots 36 to 107. Its 42 real indices end at slot 77 with the value 53,
    // and 53 is repeated up to slot 107.
    EXPECT_EQ(idx[36 + 41], 12u + 41);
    EXPECT_EQ(idx[36 + 71], 12u + 41);
    // The twin is cluster 3, so it starts at slot 3 * 36 = 108. Vertices of its own would have
    // come after the 54 packed ones.
    EXPECT_EQ(idx[108 + 2], 2u);  // the twin reads rock's range

    const auto clusters = r->clusterparameter->getData<MeshClusterProperties>();
    // Each cluster points back to its part's chunk, so both halves of a wall share one entry:
    // clusters 1 and 2 use chunk 1, clusters 6 and 7 use chunk 5.
    const int chunkOf[] = {0, 1, 1, 2, 3, 4, 5, 5};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(clusters[static_cast<size_t>(k)].chunkindex, chunkOf[k]) << k;
    EXPECT_EQ(clusters[0].boundMin[0], 0);
    EXPECT_EQ(clusters[0].boundMax[0], 11);
    EXPECT_EQ(clusters[0].boundMax[1], 2);
    EXPECT_EQ(clusters[0].boundMin[2], -1);
    EXPECT_EQ(clusters[0].boundMin[3], 1);
    // Bounds cover only the cluster's own vertices and stay in the mesh's local space. b's offset
    // of 3 is not in them; the matrix applies it when culling.
    EXPECT_EQ(clusters[2].boundMin[0], 36);  // b's second cluster: wall vertices 36..41
    EXPECT_EQ(clusters[2].boundMax[0], 41);
    EXPECT_EQ(clusters[1].Matrix[12], 3);  // b's translation
    EXPECT_EQ(clusters[1].Matrix[14], 100);
    EXPECT_EQ(clusters[3].Matrix[13], 7);

    // The input list holds cluster numbers, here number 7 in the last slot.
    EXPECT_EQ(r->input->getData<uint32_t>()[7], 7u);
    EXPECT_EQ(r->output->type(), ComputeBufferType::Append);
    EXPECT_EQ(r->output->count(), 8);
    // Indirect draw arguments: indices per instance, instance count, first index, base vertex,
    // first instance. The 8 is only a starting value, as each drawn frame replaces it with the
    // number of surviving clusters.
    EXPECT_EQ(r->argsBuffer->getData<uint32_t>(), (std::vector<uint32_t>{36, 8, 0, 0, 0}));

    ASSERT_TRUE(r->diffusetexarray);
    // Four parts use stone through two materials, yet the texture takes a single slice.
    EXPECT_EQ(r->diffusetexarray->depth(), 2);
    EXPECT_EQ(r->diffusetexarray->slice(0)->source, "stone");
    EXPECT_EQ(r->diffusetexarray->slice(1)->source, "glass");
    EXPECT_EQ(r->occlusiontexarray->slice(0)->source, "stone_ao");
    // The slice is kept though empty, so that one texture index fits both arrays.
    EXPECT_FALSE(r->occlusiontexarray->slice(1)->filled);  // glass has none

    // The replaced renderers are off; the others keep their state.
    EXPECT_EQ(r->_meshrenderers.size(), 5u);
    // Without this the meshes would be drawn twice, by their own renderers and from the clusters.
    // Five renderers were taken over for six packed parts, because "bare" has none.
    EXPECT_FALSE(a->get<MeshRenderer>()->enabled());
    EXPECT_FALSE(win->get<MeshRenderer>()->enabled());
    // A part that was not packed must keep its renderer on, or it would vanish from the picture.
    EXPECT_TRUE(top->transform()->childByName("skipped")->sceneObject()->get<MeshRenderer>()->enabled());
}

TEST_F(MeshCluster, FramesDispatchTheCullAndDrawTheSurvivors) {
    SceneObject* top = SceneObject::create("root");
    Part(top, "a", MakeMesh("rock", 300), TexturedMaterial("stone", false));  // 900 indices: 25 clusters
    LightmapSettings::setLightmaps({{WeakRef<Texture2D>(new Texture2D("lm0", 4, 4)), {}},
                                    {WeakRef<Texture2D>(new Texture2D("lm1", 4, 4)), {}}});
    MeshClusterRenderer* r = MakeRenderer(top);
    // The steps come in this order to meet each condition alone: first no Process, then Process
    // but no main camera, then both.
    FrameLoop::step(0.02f);  // not prepared: nothing
    EXPECT_TRUE(r->compute->dispatches().empty());
    r->Process();
    FrameLoop::step(0.02f);  // no main camera: nothing
    EXPECT_TRUE(r->compute->dispatches().empty());

    Camera* cam = MakeCamera(Vector3(0, 0, -5));
    // A leftover count would make the next draw too large, so a value other than 0 is planted to
    // show that the frame resets it.
    r->output->setCounterValue(9);  // what a previous frame's kernel left
    GpuDraws::clear();
    FrameLoop::step(0.02f);
    ASSERT_EQ(r->compute->dispatches().size(), 1u);
    const ComputeShader::Dispatch& d = r->compute->dispatches()[0];
    EXPECT_EQ(d.kernel, 0);
    // The integer division gives 0 here, and the added one makes sure that a small cluster count
    // still dispatches a group.
    EXPECT_EQ(d.groupsX, 25 / 640 + 1);
    EXPECT_EQ(d.buffers.at("_clusterparameter").get(), r->clusterparameter.get());
    EXPECT_EQ(d.buffers.at("_output").get(), r->output.get());
    EXPECT_EQ(r->compute->getInt("instanceCount"), 25);
    const auto planes = CullTool::GetFrustumPlane(*cam);
    ASSERT_EQ(r->compute->getVectorArray("planes")->size(), 6u);
    // The planes go to the kernel in CullTool's order; index 4 is the near plane.
    EXPECT_EQ((*r->compute->getVectorArray("planes"))[4], planes[4]);
    // The view matrix stands on the right and is applied first, then the projection adapted for
    // the GPU.
    const Matrix4x4 vp =
        GpuDraws::gpuProjectionMatrix(cam->projectionMatrix(), false) * cam->worldToCameraMatrix();
    EXPECT_EQ((*r->compute->getFloats("matrixvp"))[10], vp.m[10]);

    // The counter was reset for the kernel, and its value (no kernel runs here: 0) is the draw's
    // instance count.
    EXPECT_EQ(r->output->counterValue(), 0u);
    ASSERT_EQ(GpuDraws::draws().size(), 1u);
    const IndirectDraw& draw = GpuDraws::draws().back();
    EXPECT_EQ(draw.mesh.get(), r->rendermesh.get());
    EXPECT_EQ(draw.args[0], 36u);
    // The argument buffer started with 25 instances. Zero here proves that the counter was copied
    // over it before the draw.
    EXPECT_EQ(draw.args[1], 0u);
    EXPECT_EQ(draw.shadowCasting, ShadowCastingMode::Off);
    EXPECT_TRUE(draw.receiveShadows);
    Material* m = r->material.get();
    EXPECT_EQ(m->getInt("_instanceindexcount"), 36);
    // The material's "_input" is the cull's output, not the renderer's own input list, so the draw
    // reads only clusters that passed.
    EXPECT_EQ(m->getBuffer("_input"), r->output.get());
    EXPECT_EQ(m->getBuffer("_vertexbuffer"), r->vertexbuffer.get());
    // Lightmap slots in the material count from 1, so lightmap 0 lands in "_LightMapTex1".
    EXPECT_EQ(m->getTexture("_LightMapTex1")->name(), "lm0");
    EXPECT_EQ(m->getTexture("_LightMapTex2")->name(), "lm1");

    r->render = false;
    FrameLoop::step(0.02f);
    // The count is still that of the earlier frame: with render off, the cull is skipped along
    // with the draw.
    EXPECT_EQ(r->compute->dispatches().size(), 1u);
    // The drawn mesh is just one cluster's worth of vertices, and each surviving cluster is one
    // instance of it.
    EXPECT_EQ(r->rendermesh->vertexCount(), 36);
    EXPECT_EQ(r->rendermesh->triangles(0).size(), 36u);
}

TEST_F(MeshCluster, IncompleteSetupsStayIdle) {
    SceneObject* top = SceneObject::create("root");
    Part(top, "a", MakeMesh("rock", 2), nullptr);
    MeshClusterRenderer* noKernel = MakeRenderer(top, false);
    noKernel->Process();
    EXPECT_FALSE(noKernel->_complate);
    EXPECT_TRUE(log.contains(LogType::Error, "Culling"));

    MeshClusterRenderer* noRoot = MakeRenderer(nullptr);
    noRoot->Process();
    EXPECT_FALSE(noRoot->_complate);
    // A Process that fails must leave the original renderers on, as nothing would draw their
    // meshes otherwise. This part sits under the root of the renderer without a kernel.
    EXPECT_TRUE(top->transform()->child(0)->sceneObject()->get<MeshRenderer>()->enabled());

    // A root with nothing to pack: prepared, but no buffers and no draw.
    MeshClusterRenderer* empty = MakeRenderer(SceneObject::create("nothing"));
    empty->Process();
    // Being prepared does not mean that buffers exist, so the frame step cannot rely on _complate
    // alone.
    EXPECT_TRUE(empty->_complate);
    EXPECT_EQ(empty->totalclustercount, 0);
    EXPECT_FALSE(empty->vertexbuffer);
    // With a main camera present, the missing dispatch can only come from the empty cluster list.
    MakeCamera(Vector3(0, 0, 0));
    FrameLoop::step(0.02f);
    EXPECT_TRUE(empty->compute->dispatches().empty());

    // Destroyed: its buffers go with it.
    MeshClusterRenderer* r = MakeRenderer(top);
    r->Process();
    // A weak reference does not keep the buffer alive, so it turns empty as soon as the renderer
    // lets go.
    WeakRef<ComputeBuffer> vb = r->vertexbuffer;
    ASSERT_TRUE(vb);
    // The immediate form destroys within the call, so the buffer can be checked on the next line
    // without stepping a frame.
    Object::destroyImmediate(r->sceneObject());
    EXPECT_FALSE(vb);
}

}  // namespace
