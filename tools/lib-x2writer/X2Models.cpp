// Models of a known shape for tests, tools and benchmarks.
#include <cmath>

#include "tools/lib-x2writer/X2Writer.h"

namespace X2Writer {
namespace {

// A pure formula of bone and frame, so the same arguments give the same key on each run. The bone
// number shifts the phase: bone 2 at frame 4 has t = 0.2 + 0.6 = 0.8. The quaternion is built from
// the sine and cosine of half of t, which keeps it at unit length.
Key MakeKey(int bone, int frame) {
    Key k;
    const float t = float(frame) * 0.05f + float(bone) * 0.3f;
    k.trans = {std::sin(t) * 3.0f, float(bone) * 0.25f, std::cos(t) * 2.0f};
    const float half = t * 0.5f;
    k.quat = {0, std::sin(half), 0, std::cos(half)};
    k.scale = {1.0f, 1.0f + 0.25f * float(bone % 3), 1.0f};
    // Hides frames 3, 10, 17 and so on; a bone with four keys is therefore hidden in its last one.
    k.visible = (frame % 7) != 3;
    return k;
}

// Places the vertices around a cylinder of radius 20 with normals pointing straight out. The
// height climbs in steps of 0.5 and starts again every 100 vertices.
Vertex MakeVertex(int i, int groupSize) {
    Vertex v;
    const float a = float(i) * 0.01f;
    v.pos = {std::cos(a) * 20.0f, float(i % 100) * 0.5f, std::sin(a) * 20.0f};
    v.nrm = {std::cos(a), 0, std::sin(a)};
    // u runs through 64 steps, then v moves on by one: vertex 130 gets 2/64 for both.
    v.uv = {float(i % 64) / 64.0f, float(i / 64 % 64) / 64.0f};
    // The product wraps at 32 bits and the shift leaves 24 of them, so the top byte stays 0xFF.
    // Vertex 1 gets 0xFF9E3779.
    v.color = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    v.weights = {0.75f, 0.25f, 0, 0};
    // These are slots within a bone group, not bone numbers of the model. With a group of 30,
    // vertex 29 uses slots 29 and 0. The weights above add up to 1.
    v.bones = {uint8_t(i % groupSize), uint8_t((i + 1) % groupSize), 0, 0};
    return v;
}

}  // namespace

// A small model that fills in materials, actions, particles, ribbons and chunks. The empty texture
// name still takes up a place, so textureId 2 means "glow.png".
Model SampleModel() {
    Model m;
    m.leading = "sample";
    m.flags = kDefaultFlags | kHasBBox | kHasMtlFlag | kHasGeoFlag | kSampleAnim;
    m.textures = {"body.tga", "", "glow.png"};
    Material a;
    a.flags = 0x7FFFFFFF;
    a.textureId = 0;
    a.uTile = 2;
    a.vTile = 3;
    a.startFrame = 1;
    a.storedPlaybackRate = 30;
    a.uSpeed = 0.5f;
    a.vSpeed = -0.25f;
    // The two keys differ only in the last value, by 0.00001, so a coarse comparison would take
    // them for equal.
    a.keys = {{0x80, 0xFF, 0x00, 0x00, 0.0f, 0.0f}, {0x80, 0xFF, 0x00, 0x00, 0.0f, 0.00001f}};
    Material b;
    b.flags = 0x4000;
    b.textureId = 2;
    m.materials = {a, b};

    m.frameCount = 10;
    // Four entries, out of ascending order, and as many as the keys given to each bone below,
    // although frameCount is 10.
    m.sampleFrames = {2, 0, 1, 3};
    // The second start frame is 65540, which does not fit in 16 bits; its low 16 bits are 4.
    m.actions = {{"stand", 0, 3, 2, 0, 1, 2}, {"attack", 65536 + 4, 9, 6, 0, 5, 8}};
    m.actionFrameLists = {{0, 1, 2, 3}, {}};
    for (int b2 = 0; b2 < 3; ++b2) {
        Bone bone;
        // Makes a chain: the root has -1, bone 1 hangs on 0 and bone 2 on 1.
        bone.parent = b2 == 0 ? -1 : b2 - 1;
        bone.name = b2 == 0 ? "root" : "bone" + std::to_string(b2);
        for (int f = 0; f < 4; ++f) bone.keys.push_back(MakeKey(b2, f));
        m.bones.push_back(bone);
    }

    Particle p;
    p.name = "RO:3spark";
    p.flags = 0x2000000;
    p.parentBone = 1;
    p.count = 20;
    p.speed = 2;
    p.lifeSpan = 1.5f;
    p.emissionRate = 10;
    p.width = p.height = 0.5f;
    p.numLoop = 2;
    p.rows = 4;
    p.cols = 4;
    // Three colours of three values each, in step with the three alphas and three scalings below.
    p.colors = {1.0f, 0.5f, 0.999f, 0, 0, 0, 1, 1, 1};
    p.alphas = {1, 0.5f, 0};
    p.scaling = {1, 2, 3};
    p.textureId = 2;
    p.randomScale = 1;
    p.randomScaleBegin = 0.5f;
    p.randomScaleEnd = 1.5f;
    p.randomRotateVec = 1;
    p.rotateVecMinMax = {-1, 1, -2, 2, -3, 3};
    p.randomRotateVel = 1;
    p.rotateVelMinMax = {-4, 4, -5, 5, -6, 6};
    m.particles = {p};

    Ribbon r;
    r.name = "trail";
    // Name and index mean the same bone: the loop above names bone 2 "bone2". Change them
    // together.
    r.parentBoneName = "bone2";
    r.bindPartName = "weapon";
    r.parentBone = 2;
    r.textureId = 0;
    r.edgePerSec = 30;
    r.edgeLifeSec = 1;
    r.blendMode = 2;
    r.vertexColor = 0xFF8040;
    r.vertexAlpha = 0xC0;
    r.maxElementCount = 16;
    r.edgeDimensions = 2;
    r.nodes[0] = {0, 0, 0};
    r.nodes[1] = {0, 1, 0};
    r.floats = {0.1f, 0.9f, 5, 0.25f, 0.5f, 0.75f};
    r.bytes = {1, 2, 3, 1, 0, 2, 1, 0x1F, 4, 5};
    RibbonKeyFrame k1;
    k1.rgb255 = {255, 128, 0};
    k1.alpha = 0.5f;
    k1.time = 0;
    RibbonKeyFrame k2;
    k2.time = 1;
    r.keyFrames = {k1, k2};
    m.ribbons = {r};

    // Two quads sharing nothing, one per chunk.
    for (int i = 0; i < 8; ++i) m.vertices.push_back(MakeVertex(i, 2));
    m.triangles = {{0, 1, 2}, {0, 2, 3}, {4, 5, 6}, {4, 6, 7}};
    // The second group is not in ascending order. Vertex 4 has slots 0 and 1, which mean bones 2
    // and 1 there, while vertex 0 uses bones 0 and 1.
    m.boneGroups = {{0, 1}, {2, 1}};
    Chunk c1;
    c1.name = "body";
    c1.material = 0;
    c1.renderFlag = 0x12;
    c1.visibleBone = 0;
    // First vertex, vertex count, first triangle, triangle count, bone group. The ranges must fit
    // the vertex and triangle lists above.
    c1.parts = {{0, 4, 0, 2, 0}};
    Chunk c2;
    c2.name = "RF:NLIGHT glow";
    c2.script = "MA:EMISSIVE";
    c2.material = 1;
    c2.kind = 1 | 2 | 4;
    c2.renderFlag = 8;
    c2.materialType = 1;
    c2.geometryType = 0;
    c2.visibleBone = 2;
    c2.parts = {{4, 4, 2, 2, 1}};
    m.chunks = {c1, c2};
    m.bbox = {-1, -2, 0, 1, 2, 3};
    return m;
}

// A large model: 60 bones with 1200 keys each make 72,000 keys, next to 6000 vertices and 10,000
// triangles in two chunks.
Model HeroModel() {
    Model m;
    m.leading = "hero";
    m.flags = kDefaultFlags | kHasBBox;
    for (int i = 0; i < 8; ++i) m.textures.push_back("hero_tex_" + std::to_string(i) + ".tga");
    Material mt;
    // One default key, not an empty list.
    mt.keys = {{}};
    m.materials = {mt, mt};
    constexpr int kBones = 60, kFrames = 1200, kVertices = 6000, kTriangles = 10000, kGroup = 30;
    m.frameCount = kFrames;
    for (int b = 0; b < kBones; ++b) {
        Bone bone;
        // A binary tree: bones 1 and 2 hang on 0, bone 59 on 29. A parent's index is always below
        // its child's.
        bone.parent = b == 0 ? -1 : (b - 1) / 2;
        bone.name = "Bip01_" + std::to_string(b);
        bone.keys.reserve(kFrames);
        for (int f = 0; f < kFrames; ++f) bone.keys.push_back(MakeKey(b, f));
        m.bones.push_back(std::move(bone));
    }
    // Ten actions of 120 frames cover the 1200 frames exactly; the last runs from 1080 to 1199.
    for (int a = 0; a < 10; ++a)
        m.actions.push_back({"action" + std::to_string(a), a * 120, a * 120 + 119, a * 120 + 60, 0, 0, 0});
    m.vertices.reserve(kVertices);
    for (int i = 0; i < kVertices; ++i) m.vertices.push_back(MakeVertex(i, kGroup));
    m.triangles.reserve(kTriangles);
    // Triangles of each chunk index only that chunk's vertices.
    for (int t = 0; t < kTriangles; ++t) {
        const bool first = t < 6666;
        const int base = first ? 0 : 4000, span = first ? 4000 : 2000;
        // The corners run on through the chunk's vertices and wrap at its end: triangle 1333 is
        // 3999, 0, 1. Triangle 6666 starts the second chunk at 4000, 4001, 4002.
        const int i = (first ? t : t - 6666) * 3;
        m.triangles.push_back(
            {uint16_t(base + i % span), uint16_t(base + (i + 1) % span), uint16_t(base + (i + 2) % span)});
    }
    // Bones 0-29 go to the first group and 30-59 to the second, so the slots 0-29 made by
    // MakeVertex are valid in both.
    m.boneGroups.resize(2);
    for (int b = 0; b < kGroup; ++b) {
        m.boneGroups[0].push_back(uint32_t(b));
        m.boneGroups[1].push_back(uint32_t(kGroup + b));
    }
    Chunk body;
    body.name = "hero_body";
    body.renderFlag = 8;
    // 4000 and 6666 repeat the split used in the triangle loop; change both places together.
    body.parts = {{0, 4000, 0, 6666, 0}};
    Chunk cloak;
    cloak.name = "hero_cloak";
    cloak.material = 1;
    cloak.kind = 1;
    cloak.renderFlag = 8;
    cloak.parts = {{4000, 2000, 6666, kTriangles - 6666, 1}};
    m.chunks = {body, cloak};
    m.bbox = {-0.6f, -0.6f, 0, 0.6f, 0.6f, 2.1f};
    return m;
}

// The hero's mesh, bones and 1200 frames under ten other action names. The actions are 30 frames
// long, so they use only frames 0-299; "hit" runs from 270 to 299.
Model UnitModel() {
    Model m = HeroModel();
    m.leading = "unit";
    static const char* const kActions[] = {"idle", "run",       "attack",    "spell",    "born",
                                           "dead", "attack_01", "attack_02", "skill_01", "hit"};
    // Without this the new actions would follow the ten copied from the hero.
    m.actions.clear();
    for (int a = 0; a < 10; ++a)
        m.actions.push_back({kActions[a], a * 30, a * 30 + 29, a * 30 + 15, 0, 0, 0});
    return m;
}

// One particle emitter, one ribbon and one quad, each tied to a different bone and using a
// different one of the three textures.
Model EffectModel() {
    Model m;
    m.leading = "effect";
    m.flags = kDefaultFlags;
    m.textures = {"yanwu_1.tga", "tiaodai_1.tga", "glow_1.tga"};
    Material glow;
    glow.flags = 0x4000;  // blended
    glow.textureId = 2;
    glow.keys = {{}};
    m.materials = {glow};

    // Three bones in a chain over 30 frames, without actions: the spark bone shows frames 5-24,
    // the trail bone frames 0-19.
    constexpr int kFrames = 30;
    m.frameCount = kFrames;
    const char* names[] = {"effect_root", "effect_spark", "effect_trail"};
    for (int b = 0; b < 3; ++b) {
        Bone bone;
        bone.parent = b - 1;
        bone.name = names[b];
        for (int f = 0; f < kFrames; ++f) {
            Key k;
            const float t = float(f) / float(kFrames);
            // t * 30 equals the frame number, so y rises by about one unit per frame: bone 2 at
            // frame 15 stands at (20, 55, 0).
            k.trans = {float(b) * 10.0f, float(b) * 20.0f + t * 30.0f, 0};
            k.quat = {0, std::sin(t), 0, std::cos(t)};
            k.visible = b == 0 || (b == 1 ? (f >= 5 && f < 25) : f < 20);
            bone.keys.push_back(k);
        }
        m.bones.push_back(bone);
    }

    Particle p;
    p.name = "spark#5";
    // Bone 1 is "effect_spark", so the emitter sits on the bone that is visible only in frames
    // 5-24.
    p.parentBone = 1;
    p.count = 40;
    p.speed = 60;
    p.variation = 20;
    p.coneAngle = 30;
    p.lifeSpan = 0.8f;
    p.emissionRate = 50;
    p.width = p.height = 10;
    p.middleTime = 0.5f;
    p.gravity = 10;
    p.colors = {1, 0.8f, 0.3f, 1, 0.5f, 0.2f, 0.5f, 0.2f, 0.05f};
    p.alphas = {1, 0.8f, 0};
    p.scaling = {1, 1.5f, 0.5f};
    p.textureId = 0;
    p.planeNormal = {0, 0, 1};
    p.planeY = {0, 1, 0};
    m.particles = {p};

    Ribbon r;
    r.name = "slash";
    // Must name the same bone as the index 2 on the next line.
    r.parentBoneName = "effect_trail";
    r.parentBone = 2;
    r.textureId = 1;
    r.edgePerSec = 30;
    r.edgeLifeSec = 400;
    r.blendMode = 1;
    r.vertexColor = 0xFFFFFF;
    r.vertexAlpha = 0xFF;
    r.maxElementCount = 24;
    r.nodes[0] = {0, 0, 0};
    r.nodes[1] = {0, 40, 0};
    RibbonKeyFrame k1, k2;
    k2.time = 1;
    // The first key keeps its default alpha, and the ribbon's second key, at time 1, has 0.
    k2.alpha = 0;
    r.keyFrames = {k1, k2};
    m.ribbons = {r};

    // One billboard quad on the root bone.
    const float corners[4][2] = {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
    for (int i = 0; i < 4; ++i) {
        Vertex v;
        v.pos = {corners[i][0], corners[i][1], 0};
        v.nrm = {0, 0, 1};
        // v runs against y: the corner (-20, -20) gets (0, 1) and (20, 20) gets (1, 0).
        v.uv = {corners[i][0] < 0 ? 0.0f : 1.0f, corners[i][1] < 0 ? 1.0f : 0.0f};
        m.vertices.push_back(v);
    }
    m.triangles = {{0, 1, 2}, {0, 2, 3}};
    m.boneGroups = {{0}};
    Chunk c;
    c.name = "glow#2";
    c.material = 0;
    c.kind = 2;
    c.visibleBone = 0;
    c.parts = {{0, 4, 0, 2, 0}};
    m.chunks = {c};
    return m;
}

}  // namespace X2Writer
