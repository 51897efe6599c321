// Graphics rebuild their meshes through the vertex helper: dirty marks queue them, the frame's
// interface update rebuilds them once, and mesh modifiers rework the populated mesh in order.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/CanvasUpdate.h"
#include "engine/FrameLoop.h"
#include "engine/Graphic.h"
#include "engine/Material.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "engine/VertexHelper.h"
#include "tests/engine/EngineFixture.h"

namespace {

GraphicVertex At(float x, float y) {
    return GraphicVertex::at({x, y, 0}, Color32(255, 255, 255, 255));
}

TEST(VertexHelper, QuadsStreamsAndBadIndices) {
    LogCapture log;
    VertexHelper vh;
    vh.addQuad({At(0, 0), At(0, 1), At(1, 1), At(1, 0)});
    EXPECT_EQ(vh.currentVertexCount(), 4);
    EXPECT_EQ(vh.indices(), (std::vector<int>{0, 1, 2, 2, 3, 0}));

    // Out: one vertex per triangle corner, in index order (six per quad: 0 1 2 2 3 0).
    std::vector<GraphicVertex> stream;
    vh.getTriangleStream(stream);
    ASSERT_EQ(stream.size(), 6u);
    EXPECT_EQ(stream[3].position, Vector3(1, 1, 0));
    EXPECT_EQ(stream[4].position, Vector3(1, 0, 0));
    EXPECT_EQ(stream[5].position, Vector3(0, 0, 0));

    // In: the stream back as triangles (a tail of fewer than three is dropped).
    stream.push_back(At(9, 9));
    VertexHelper back;
    back.addTriangleStream(stream);
    EXPECT_EQ(back.currentVertexCount(), 6);
    EXPECT_EQ(back.currentIndexCount(), 6);

    // Vertices with their own indices, offset by what is held; a bad index refuses its triangle.
    back.addVertexStream({At(5, 5), At(6, 5), At(6, 6)}, {0, 1, 2, 0, 1, 7});
    EXPECT_EQ(back.currentVertexCount(), 9);
    EXPECT_EQ(back.currentIndexCount(), 9);
    EXPECT_EQ(back.indices()[6], 6);
    back.addTriangle(0, 1, 99);
    back.addTriangle(-1, 0, 1);
    EXPECT_EQ(back.currentIndexCount(), 9);
    EXPECT_EQ(log.count(LogType::Error), 3u);

    GraphicMesh mesh;
    back.fillMesh(mesh);
    EXPECT_EQ(mesh.vertices.size(), 9u);
    EXPECT_EQ(mesh.indices.size(), 9u);
    back.setVertex(20, At(0, 0));  // refused
    EXPECT_EQ(log.count(LogType::Error), 4u);
}

// Records the order modifiers ran in and reworks the mesh visibly.
std::vector<std::string> g_ran;

class Shift : public MeshModifier {
public:
    std::string_view typeName() const override { return "Shift"; }
    float dx = 10;
    void modifyMesh(VertexHelper& vh) override {
        g_ran.push_back("shift");
        for (int i = 0; i < vh.currentVertexCount(); ++i) {
            GraphicVertex v = vh.vertex(i);
            v.position.x += dx;
            vh.setVertex(i, v);
        }
    }
};

class Double : public MeshModifier {
public:
    std::string_view typeName() const override { return "Double"; }
    void modifyMesh(VertexHelper& vh) override {
        g_ran.push_back("double");
        for (int i = 0; i < vh.currentVertexCount(); ++i) {
            GraphicVertex v = vh.vertex(i);
            v.position.x *= 2;
            vh.setVertex(i, v);
        }
    }
};

class Throws : public MeshModifier {
public:
    std::string_view typeName() const override { return "Throws"; }
    void modifyMesh(VertexHelper&) override { throw std::runtime_error("broken effect"); }
};

// A graphic whose rebuild marks another graphic dirty (as a text that places child images does).
class Spawner : public Graphic {
public:
    std::string_view typeName() const override { return "Spawner"; }
    WeakRef<Graphic> other;
    void populateMesh(VertexHelper& vh) override {
        Graphic::populateMesh(vh);
        if (Graphic* g = other.get()) g->setColor(Color(0, 1, 0, 1));
    }
};

// A graphic that changes its own settings while it builds (as a text that swaps in the text it
// lays out).
class SelfMarking : public Graphic {
public:
    std::string_view typeName() const override { return "SelfMarking"; }
    int builds = 0;
    void populateMesh(VertexHelper& vh) override {
        ++builds;
        setColor(Color(0, 0, static_cast<float>(builds) / 10, 1));
        Graphic::populateMesh(vh);
    }
};

class GraphicMeshTest : public EngineTest {
protected:
    SceneObject* canvas = nullptr;
    void SetUp() override {
        EngineTest::SetUp();
        canvas = RectTransform::createObject("canvas");
        canvas->add<Canvas>();
        g_ran.clear();
    }
    SceneObject* Box(const char* name, float w, float h) {
        SceneObject* o = RectTransform::createObject(name, canvas->transform());
        dynamic_cast<RectTransform*>(o->transform())->setSizeDelta({w, h});
        return o;
    }
};

TEST_F(GraphicMeshTest, DirtyGraphicsRebuildAtTheFramesInterfaceUpdate) {
    SceneObject* o = Box("box", 100, 50);
    Graphic* g = o->add<Graphic>();
    EXPECT_TRUE(g->verticesDirty());
    EXPECT_TRUE(g->mesh().vertices.empty());

    // Late hooks still see the old mesh; the update after them builds it.
    struct Peek : Behaviour {
        std::string_view typeName() const override { return "Peek"; }
        WeakRef<Graphic> g;
        size_t seen = 99;
        void onLateFrame() override { seen = g.get()->mesh().vertices.size(); }
    };
    Peek* peek = o->add<Peek>();
    peek->g.reset(g);
    FrameLoop::step(0.02f);
    EXPECT_EQ(peek->seen, 0u);
    ASSERT_EQ(g->mesh().vertices.size(), 4u);
    EXPECT_FALSE(g->verticesDirty());
    EXPECT_FALSE(g->materialDirty());
    // Bottom-left, top-left, top-right, bottom-right around the pivot.
    EXPECT_EQ(g->mesh().vertices[0].position, Vector3(-50, -25, 0));
    EXPECT_EQ(g->mesh().vertices[2].position, Vector3(50, 25, 0));
    EXPECT_EQ(g->mesh().vertices[2].uv0, Vector4(1, 1, 0, 0));
    const int built = g->meshVersion();

    // Nothing changed: no rebuild. The same colour again is no change either.
    g->setColor(Color::white());
    FrameLoop::step(0.02f);
    EXPECT_EQ(g->meshVersion(), built);

    // A new colour and a resize both show after one rebuild.
    g->setColor(Color(1, 0, 0, 0.5f));
    dynamic_cast<RectTransform*>(o->transform())->setSizeDelta({10, 10});
    FrameLoop::step(0.02f);
    EXPECT_EQ(g->meshVersion(), built + 1);
    EXPECT_EQ(g->mesh().vertices[0].color, Color32(255, 0, 0, 128));
    EXPECT_EQ(g->mesh().vertices[0].position, Vector3(-5, -5, 0));
}

TEST_F(GraphicMeshTest, InactiveGraphicsKeepTheirMarksUntilEnabled) {
    SceneObject* o = Box("box", 10, 10);
    Graphic* g = o->add<Graphic>();
    FrameLoop::step(0.02f);
    g->setEnabled(false);
    g->setColor(Color::black());
    FrameLoop::step(0.02f);
    EXPECT_TRUE(g->verticesDirty());
    EXPECT_EQ(g->mesh().vertices[0].color, Color32(255, 255, 255, 255));
    g->setEnabled(true);
    FrameLoop::step(0.02f);
    EXPECT_FALSE(g->verticesDirty());
    EXPECT_EQ(g->mesh().vertices[0].color, Color32(0, 0, 0, 255));
}

TEST_F(GraphicMeshTest, ModifiersRunInComponentOrderAfterPopulate) {
    SceneObject* o = Box("box", 10, 10);
    Graphic* g = o->add<Graphic>();
    Double* dbl = o->add<Double>();
    o->add<Shift>();
    CanvasUpdate::rebuildDirty();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"double", "shift"}));
    EXPECT_EQ(g->mesh().vertices[0].position.x, -10 + 10);  // (-5 * 2) + 10

    // Disabling a modifier marks the graphic; the disabled one is left out.
    g_ran.clear();
    dbl->setEnabled(false);
    EXPECT_TRUE(g->verticesDirty());
    CanvasUpdate::rebuildDirty();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"shift"}));
    EXPECT_EQ(g->mesh().vertices[0].position.x, 5);
}

TEST_F(GraphicMeshTest, AThrowingModifierIsLoggedAndTheFrameGoesOn) {
    SceneObject* o = Box("box", 10, 10);
    Graphic* g = o->add<Graphic>();
    o->add<Throws>();
    SceneObject* other = Box("other", 10, 10);
    Graphic* h = other->add<Graphic>();
    EXPECT_TRUE(FrameLoop::step(0.02f));
    EXPECT_EQ(log.count(LogType::Exception), 1u);
    EXPECT_EQ(g->mesh().vertices.size(), 4u);  // what populate built stays
    EXPECT_EQ(h->mesh().vertices.size(), 4u);
}

TEST_F(GraphicMeshTest, ARebuildThatDirtiesAnotherGraphicIsFollowedInTheSameUpdate) {
    Graphic* target = Box("target", 10, 10)->add<Graphic>();
    CanvasUpdate::rebuildDirty();
    auto* s = Box("spawner", 10, 10)->add<Spawner>();
    s->other.reset(target);
    CanvasUpdate::rebuildDirty();
    EXPECT_FALSE(target->verticesDirty());
    EXPECT_EQ(target->mesh().vertices[0].color, Color32(0, 255, 0, 255));
    EXPECT_EQ(CanvasUpdate::queuedCount(), 0u);
}

TEST_F(GraphicMeshTest, MarksAGraphicSetsOnItselfWhileBuildingAreDropped) {
    auto* g = Box("self", 10, 10)->add<SelfMarking>();
    FrameLoop::step(0.02f);
    EXPECT_EQ(g->builds, 1);
    EXPECT_FALSE(g->verticesDirty());
    FrameLoop::step(0.02f);
    EXPECT_EQ(g->builds, 1);
}

TEST_F(GraphicMeshTest, MaterialsAndTheWhiteTexture) {
    Graphic* g = Box("box", 10, 10)->add<Graphic>();
    Material* def = Graphic::defaultMaterial();
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(g->material(), def);
    EXPECT_FALSE(g->hasCustomMaterial());
    CanvasUpdate::rebuildDirty();

    auto* gray = new Material("gray");
    g->setMaterial(gray);
    EXPECT_TRUE(g->materialDirty());
    EXPECT_FALSE(g->verticesDirty());
    EXPECT_EQ(g->material(), gray);
    // A destroyed material falls back to the default; null restores it too.
    Object::destroyImmediate(gray);
    EXPECT_EQ(g->material(), def);
    g->setMaterial(nullptr);
    EXPECT_FALSE(g->hasCustomMaterial());

    Texture2D* white = g->mainTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white, Graphic::whiteTexture());
    ASSERT_TRUE(white->hasPixels());
    EXPECT_EQ(white->getPixel(1, 2), Color32(255, 255, 255, 255));
}

TEST_F(GraphicMeshTest, ACopyRebuildsItsOwnMesh) {
    SceneObject* o = Box("box", 10, 10);
    o->add<Graphic>()->setColor(Color::red());
    o->add<Shift>();
    CanvasUpdate::rebuildDirty();
    SceneObject* copy = SceneObject::copy(o, canvas->transform());
    Graphic* cg = copy->get<Graphic>();
    ASSERT_NE(cg, nullptr);
    EXPECT_TRUE(cg->verticesDirty());
    FrameLoop::step(0.02f);
    ASSERT_EQ(cg->mesh().vertices.size(), 4u);
    EXPECT_EQ(cg->color(), Color::red());
}

}  // namespace
