// Colliders, bodies, navigation and audio components carried by a template through a real bundle,
// and kept by copies of it.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/AssetBundle.h"
#include "engine/AudioSource.h"
#include "engine/CharacterController.h"
#include "engine/Collider.h"
#include "engine/Mesh.h"
#include "engine/MeshCollider.h"
#include "engine/NavigationAgent.h"
#include "engine/Physics.h"
#include "engine/PolygonCollider2D.h"
#include "engine/Rigidbody.h"
#include "engine/SceneObject.h"
#include "engine/TemplateCodec.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"
#include "tools/lib-bundlepack/BundlePacker.h"
#include "tools/lib-bundlepack/BundleWriter.h"

namespace {

namespace fs = std::filesystem;

// Templates are built in memory from typed properties, written into a bundle, loaded back and read
// through the accessors of the resulting components. The C++ type of the second argument of P
// picks the stored property type. LoadFromBundle puts each component on a child named after its
// type, and Part finds it again by that name. The mesh collider test packs source files instead
// and has a collider look up a second asset. Raycasts then check that colliders of the active copy
// are hit while the resting template stays out of the way.
TemplateProperty P(std::string name, bool b) {
    TemplateProperty p;
    p.name = std::move(name);
    p.type = TemplatePropertyType::Bool;
    p.b = b;
    return p;
}
// Whole-number literals land here even for fields read back as floats: P("height", 3) is stored as
// Int, and the capsule must still report 3.0.
TemplateProperty P(std::string name, int32_t i) {
    TemplateProperty p;
    p.name = std::move(name);
    p.type = TemplatePropertyType::Int;
    p.i = i;
    return p;
}
// The f suffix is needed in calls: a double literal converts equally well to bool, int32_t and
// float, so the call would be ambiguous and not compile.
TemplateProperty P(std::string name, float f) {
    TemplateProperty p;
    p.name = std::move(name);
    p.type = TemplatePropertyType::Float;
    p.f = f;
    return p;
}
// Braced lists of two or more numbers choose this overload. A list with a single number would
// match one of the scalar overloads instead.
TemplateProperty P(std::string name, std::vector<float> v) {
    TemplateProperty p;
    p.name = std::move(name);
    p.type = TemplatePropertyType::Vector;
    p.v = std::move(v);
    return p;
}
// Without this overload a string literal would quietly become a Bool property, because a pointer
// converts to bool.
TemplateProperty P(std::string name, const char* s) {
    TemplateProperty p;
    p.name = std::move(name);
    p.type = TemplatePropertyType::String;
    p.s = s;
    return p;
}
TemplateProperty Texts(std::string name, std::vector<std::string> s) {
    TemplateProperty p;
    p.name = std::move(name);
    p.type = TemplatePropertyType::StringList;
    p.strings = std::move(s);
    return p;
}
// The name goes into s just as for a String; only the type tells the decoder to look up an asset
// by it.
TemplateProperty Asset(std::string name, std::string s) {
    TemplateProperty p;
    p.name = std::move(name);
    p.type = TemplatePropertyType::AssetRef;
    p.s = std::move(s);
    return p;
}

class PhysicsTemplateTest : public EngineTest {
protected:
    void TearDown() override {
        if (bundle_) bundle_->unload(true);
        EngineTest::TearDown();
    }
    // One child per component type under a root, packed as a template into a bundle and loaded.
    SceneObject* LoadFromBundle(std::vector<TemplateNode::Component> components) {
        // Takes the components by value and moves them into the tree. Returns nullptr when the
        // bundle does not open, after recording the failure with EXPECT, so callers check the
        // result with ASSERT_NE.
        TemplateNode root;
        root.name = "unit";
        for (auto& c : components) {
            TemplateNode child;
            // Has to come before c is moved below, since a moved-from c.type has no dependable
            // content.
            child.name = c.type;
            // The raycast in the first test relies on this layer and the position after it: its
            // mask is 1 << 8, and the objects sit 10 along z.
            child.layer = 8;
            child.position[2] = 10;
            child.components.push_back(std::move(c));
            root.children.push_back(std::move(child));
        }
        BundleWriter w;
        w.add("assets/units/unit.prefab", AssetKind::Template, AssetEncode::Template({root}), true);
        std::string error;
        bundle_ = AssetBundle::openMemory(w.build(), &error);
        EXPECT_TRUE(bundle_) << error;
        return bundle_ ? bundle_->loadAsset<SceneObject>("assets/units/unit.prefab") : nullptr;
    }
    // A missing child and a child without a T both give nullptr.
    template <class T>
    static T* Part(SceneObject* root, const char* name) {
        Transform* t = root->transform()->childByName(name);
        return t ? t->sceneObject()->get<T>() : nullptr;
    }
    std::shared_ptr<AssetBundle> bundle_;
};

TEST_F(PhysicsTemplateTest, EveryTypeKeepsItsValuesThroughABundleAndACopy) {
    SceneObject* tpl = LoadFromBundle({
        {"BoxCollider", {P("center", {0, 1, 0}), P("size", {2, 3, 4}), P("enabled", false)}},
        {"SphereCollider", {P("center", {0, 0, 1}), P("radius", 1.5f)}},
        {"CapsuleCollider", {P("radius", 0.25f), P("height", 3), P("direction", 2)}},
        {"PolygonCollider2D", {Texts("points", {"0 0", "2 0", "1, 2"}), P("offset", {0.5f, 0})}},
        {"Rigidbody",
         {P("mass", 2.5f), P("drag", 0.5f), P("angularDrag", 1), P("useGravity", false),
          P("isKinematic", true), P("constraints", 56)}},
        {"CharacterController",
         {P("center", {0, 1, 0}), P("radius", 0.4f), P("height", 1.8f), P("slopeLimit", 30),
          P("stepOffset", 0.2f), P("skinWidth", 0.05f)}},
        {"NavigationAgent",
         {P("speed", 6), P("angularSpeed", 360), P("acceleration", 20), P("stoppingDistance", 0.5f),
          P("radius", 0.3f), P("height", 1.5f), P("autoBraking", false), P("updateRotation", false)}},
        {"NavigationObstacle", {P("shape", "Box"), P("size", {2, 1, 2}), P("carving", true)}},
        {"AudioSource",
         {P("volume", 0.5f), P("pitch", 1.25f), P("loop", true), P("mute", true), P("playOnAwake", false),
          P("spatialBlend", 1)}},
        {"AudioListener", {}},
    });
    ASSERT_NE(tpl, nullptr);
    // The template rests inactive: none of its colliders can be hit.
    EXPECT_TRUE(Physics::colliders().empty());
    SceneObject* copy = SceneObject::copy(tpl);
    for (SceneObject* root : {tpl, copy}) {
        SCOPED_TRACE(root == tpl ? "template" : "copy");
        auto* box = Part<BoxCollider>(root, "BoxCollider");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->center(), Vector3(0, 1, 0));
        EXPECT_EQ(box->size(), Vector3(2, 3, 4));
        EXPECT_FALSE(box->enabled());
        EXPECT_EQ(box->layer(), 8);
        auto* sphere = Part<SphereCollider>(root, "SphereCollider");
        ASSERT_NE(sphere, nullptr);
        EXPECT_EQ(sphere->radius(), 1.5f);
        EXPECT_EQ(sphere->center(), Vector3(0, 0, 1));
        auto* capsule = Part<CapsuleCollider>(root, "CapsuleCollider");
        ASSERT_NE(capsule, nullptr);
        EXPECT_EQ(capsule->direction(), CapsuleDirection::Z);
        EXPECT_EQ(capsule->height(), 3.0f);
        EXPECT_EQ(capsule->radius(), 0.25f);
        auto* poly = Part<PolygonCollider2D>(root, "PolygonCollider2D");
        ASSERT_NE(poly, nullptr);
        ASSERT_EQ(poly->points().size(), 3u);
        // Written as "1, 2": a comma between the numbers is accepted as well as a plain space.
        EXPECT_EQ(poly->points()[2], Vector2(1, 2));
        EXPECT_EQ(poly->offset(), Vector2(0.5f, 0));
        auto* body = Part<Rigidbody>(root, "Rigidbody");
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->mass(), 2.5f);
        EXPECT_EQ(body->drag(), 0.5f);
        EXPECT_EQ(body->angularDrag(), 1.0f);
        EXPECT_FALSE(body->useGravity());
        EXPECT_TRUE(body->isKinematic());
        // 56 is 8 + 16 + 32, the three bits that make up FreezeRotation.
        EXPECT_EQ(body->constraints(), RigidbodyConstraints::FreezeRotation);
        auto* cc = Part<CharacterController>(root, "CharacterController");
        ASSERT_NE(cc, nullptr);
        EXPECT_EQ(cc->center(), Vector3(0, 1, 0));
        EXPECT_EQ(cc->radius(), 0.4f);
        EXPECT_EQ(cc->height(), 1.8f);
        EXPECT_EQ(cc->slopeLimit(), 30.0f);
        EXPECT_EQ(cc->stepOffset(), 0.2f);
        EXPECT_EQ(cc->skinWidth(), 0.05f);
        auto* agent = Part<NavigationAgent>(root, "NavigationAgent");
        ASSERT_NE(agent, nullptr);
        EXPECT_EQ(agent->speed(), 6.0f);
        EXPECT_EQ(agent->angularSpeed(), 360.0f);
        EXPECT_EQ(agent->acceleration(), 20.0f);
        EXPECT_EQ(agent->stoppingDistance(), 0.5f);
        EXPECT_EQ(agent->radius(), 0.3f);
        EXPECT_EQ(agent->height(), 1.5f);
        EXPECT_FALSE(agent->autoBraking());
        EXPECT_FALSE(agent->updateRotation());
        EXPECT_TRUE(agent->updatePosition());
        auto* obstacle = Part<NavigationObstacle>(root, "NavigationObstacle");
        ASSERT_NE(obstacle, nullptr);
        EXPECT_EQ(obstacle->shape(), NavigationObstacleShape::Box);
        EXPECT_EQ(obstacle->size(), Vector3(2, 1, 2));
        EXPECT_TRUE(obstacle->carving());
        auto* source = Part<AudioSource>(root, "AudioSource");
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->volume(), 0.5f);
        EXPECT_EQ(source->pitch(), 1.25f);
        EXPECT_TRUE(source->loop());
        EXPECT_TRUE(source->mute());
        EXPECT_FALSE(source->playOnAwake());
        EXPECT_EQ(source->spatialBlend(), 1.0f);
        EXPECT_NE(Part<AudioListener>(root, "AudioListener"), nullptr);
    }
    // The copy is live: its enabled colliders are hit, the disabled box is not.
    std::vector<RaycastHit> hits = Physics::raycastAll(Ray({0, 0, 0}, Vector3::forward()), 100, 1 << 8);
    // The capsule along z reaches 1.5 in front of its centre, the sphere 0.5 less; the controller
    // stands above the ray; the flat polygon is no 3D collider.
    ASSERT_EQ(hits.size(), 2u);
    // Hits come nearest first. The capsule is 3 high along z, so it begins at 10 - 1.5 = 8.5. The
    // sphere has its centre at 10 + 1 and radius 1.5, so it begins at 9.5. The box would be in the
    // way too, as it spans y from -0.5 to 2.5, and is left out only because it is disabled. The
    // controller spans y from 0.1 to 1.9 and so clears the ray at y 0.
    EXPECT_EQ(hits[0].collider->sceneObject()->name(), "CapsuleCollider");
    EXPECT_FLOAT_EQ(hits[0].distance, 8.5f);
    EXPECT_EQ(hits[1].collider->sceneObject()->name(), "SphereCollider");
    EXPECT_EQ(log.count(LogType::Warning), 0u);
}

TEST_F(PhysicsTemplateTest, MeshCollidersFindTheirMeshInTheBundle) {
    // Packed from sources: a mesh asset and a template whose collider names it.
    const fs::path dir = fs::temp_directory_path() / ("physics-template-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    auto src = [&](const std::string& rel, const std::string& text) {
        fs::create_directories((dir / "src" / rel).parent_path());
        std::ofstream(dir / "src" / rel, std::ios::binary) << text;
    };
    src("bundles.json", R"({"bundles":[{"name":"units","files":["units/"]}]})");
    // The triangle lies flat at z 0 and surrounds the origin in x and y, so a ray along z through
    // x 0, y 0 goes through it. With the object at z 5 the hit distance is 5.
    src("units/baked.mesh", R"({"vertices":[[-1,-1,0],[1,-1,0],[0,1,0]],"triangles":[0,1,2]})");
    src("units/collider.prefab",
        R"({"position":[0,0,5],"components":[{"type":"MeshCollider","mesh":{"asset":"units/baked.mesh"}}]})");
    const auto packed = BundlePacker::Pack((dir / "src").string(), (dir / "out").string());
    ASSERT_TRUE(packed.ok) << packed.error;
    std::string error;
    bundle_ = AssetBundle::openFile((dir / "out" / "assetbundle" / "units.assetbundle").string(), &error);
    // The files go before the result is checked, so a failed open leaves nothing behind. The loads
    // below work from the bundle that is already open.
    fs::remove_all(dir);
    ASSERT_TRUE(bundle_) << error;
    auto* tpl = bundle_->loadAsset<SceneObject>("assets/units/collider.prefab");
    ASSERT_NE(tpl, nullptr);
    Mesh* mesh = tpl->get<MeshCollider>()->sharedMesh();
    ASSERT_NE(mesh, nullptr);
    // Asking the bundle for the mesh by name gives the very object the collider holds, so the mesh
    // is not loaded twice.
    EXPECT_EQ(mesh, bundle_->loadAsset<Mesh>("assets/units/baked.mesh"));
    EXPECT_EQ(mesh->vertexCount(), 3);
    SceneObject* copy = SceneObject::copy(tpl);
    EXPECT_EQ(copy->get<MeshCollider>()->sharedMesh(), mesh);  // meshes are shared, not copied
    std::vector<RaycastHit> hits = Physics::raycastAll(Ray({0, 0, 0}, Vector3::forward()));
    ASSERT_EQ(hits.size(), 1u);  // the template rests inactive; only the copy is live
    EXPECT_EQ(hits[0].collider, copy->get<MeshCollider>());
    EXPECT_FLOAT_EQ(hits[0].distance, 5.0f);
    EXPECT_EQ(hits[0].triangleIndex, 0);

    // A name that resolves to nothing, or to something else, is reported and leaves no mesh.
    TemplateNode root;
    // These nodes skip the bundle file and go straight from the encoder to the decoder. The inner
    // node names an asset that does exist but is a SceneObject.
    root.name = "missing";
    root.components.push_back({"MeshCollider", {Asset("mesh", "assets/none.mesh")}});
    TemplateNode other;
    other.name = "other";
    other.components.push_back({"MeshCollider", {Asset("mesh", "assets/units/collider.prefab")}});
    root.children.push_back(other);
    std::vector<SceneObject*> out;
    std::string why;
    // References that cannot be used do not fail the decoding, which still returns true and builds
    // both objects. The lambda looks names up in bundle_, so the bundle has to stay open until
    // here.
    ASSERT_TRUE(TemplateCodec::decode(
        AssetEncode::Template({root}), nullptr,
        [&](const std::string& name) { return bundle_->loadAsset(name); }, out, &why))
        << why;
    EXPECT_EQ(out[0]->get<MeshCollider>()->sharedMesh(), nullptr);
    EXPECT_EQ(out[0]->transform()->child(0)->sceneObject()->get<MeshCollider>()->sharedMesh(), nullptr);
    EXPECT_TRUE(log.contains(LogType::Warning, "\"assets/none.mesh\" is not found"));
    EXPECT_TRUE(log.contains(LogType::Warning, "\"assets/units/collider.prefab\" is no mesh"));
}

// A bad value costs only its own property: all five components are created, and the checks find
// the defaults in them.
TEST_F(PhysicsTemplateTest, BadValuesAreReportedAndDefaultsKept) {
    SceneObject* tpl = LoadFromBundle({
        {"BoxCollider", {P("size", {2, 3}), P("colour", 1)}},
        {"CapsuleCollider", {P("direction", 3)}},
        {"PolygonCollider2D", {Texts("points", {"0 0", "1 x", "2 2"})}},
        {"Rigidbody", {P("mass", -1.0f), P("constraints", 64)}},
        {"NavigationObstacle", {P("shape", "Cone")}},
    });
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(Part<BoxCollider>(tpl, "BoxCollider")->size(), Vector3(1, 1, 1));
    // Direction 2 is the z axis and 3 lies past it, so the value is refused and the default Y
    // stays.
    EXPECT_EQ(Part<CapsuleCollider>(tpl, "CapsuleCollider")->direction(), CapsuleDirection::Y);
    // One bad entry refuses the whole list; keeping the two good points would give 2.
    EXPECT_EQ(Part<PolygonCollider2D>(tpl, "PolygonCollider2D")->points().size(), 4u);  // the default square
    EXPECT_EQ(Part<Rigidbody>(tpl, "Rigidbody")->mass(), 1.0f);
    // 64 is the bit just above those of FreezeRotation (56); it is refused and no constraint is
    // set.
    EXPECT_EQ(Part<Rigidbody>(tpl, "Rigidbody")->constraints(), 0);
    EXPECT_EQ(Part<NavigationObstacle>(tpl, "NavigationObstacle")->shape(), NavigationObstacleShape::Capsule);
    EXPECT_TRUE(log.contains(LogType::Warning, "BoxCollider size needs 3 components"));
    EXPECT_TRUE(log.contains(LogType::Warning, "\"colour\""));
    EXPECT_TRUE(log.contains(LogType::Warning, "CapsuleCollider direction 3"));
    EXPECT_TRUE(log.contains(LogType::Warning, "points entry 1 \"1 x\""));
    // The negative mass is logged as an error, whereas the other bad values here give warnings.
    EXPECT_TRUE(log.contains(LogType::Error, "mass"));
    EXPECT_TRUE(log.contains(LogType::Warning, "constraints 64"));
    EXPECT_TRUE(log.contains(LogType::Warning, "\"Cone\""));
}

}  // namespace
