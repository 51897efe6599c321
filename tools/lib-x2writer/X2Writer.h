#pragma once
// Writer of ".x2" model files and packed text, for tests, fixtures and benchmarks. It is written
// from the file layout alone and shares no code with the reader, so a round trip checks both.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace X2Writer {

// Feature bits, as the header's "flag" value carries them.
enum Flag : uint32_t {
    kHasBBox = 0x1,
    kHasSequenceFrame = 0x2,
    kHasRibbon = 0x4,
    kScaleXYZ = 0x8,
    kHasRenderFlag = 0x10,
    kQuat64 = 0x20,
    kSampleAnim = 0x40,
    kQuat48 = 0x80,
    kScale48 = 0x100,
    kTrans48 = 0x200,
    kHasMtlFlag = 0x400,
    kHasGeoFlag = 0x800,
    kDefaultFlags = 926,
};

struct Key {
    std::array<float, 3> trans{0, 0, 0};
    std::array<float, 4> quat{0, 0, 0, 1};  // x, y, z, w
    std::array<float, 3> scale{1, 1, 1};
    uint8_t visible = 1;
    float quat64Scale = 1;  // the f32 written before the 64-bit form's bytes
};

struct Bone {
    // "bone" head when parent < 0 and no raw head is given, else "bonX" and the parent id.
    int32_t parent = -1;
    bool rawHead = false;  // write `head` as is (and the entries below when its bit 0 is set)
    uint32_t head = 0;
    struct Extra {
        std::string a;
        std::array<uint8_t, 8> mid{};
        std::string b;
    };
    std::vector<Extra> extras;
    std::optional<int32_t> extraCount;  // written count; default: the number of extras
    std::string name;
    std::array<float, 16> matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<Key> keys;  // in file order
};

struct ColorKey {
    uint8_t a = 255, r = 255, g = 255, b = 255;
    float u = 0, v = 0;
};

struct Material {
    uint32_t unused = 0;
    uint32_t flags = 0;
    int32_t textureId = 0;
    int32_t uTile = 1, vTile = 1, startFrame = 0;
    float storedPlaybackRate = 0;
    float uSpeed = 0, vSpeed = 0;
    std::optional<int32_t> colorKeyCount;  // written count; default: the number of keys
    std::vector<ColorKey> keys;
};

struct Vertex {
    std::array<float, 3> pos{}, nrm{0, 1, 0};
    std::array<float, 2> uv{};
    uint32_t color = 0xFFFFFFFF;
    std::array<float, 4> weights{1, 0, 0, 0};
    std::array<uint8_t, 4> bones{};
};

struct Part {
    int32_t vStart = 0, vCount = 0, tStart = 0, tCount = 0, group = 0;
};

struct Chunk {
    std::string name, script;
    int32_t material = 0;
    uint8_t kind = 0;
    uint32_t renderFlag = 0, materialType = 0, geometryType = 0;  // written with their feature bits
    int32_t visibleBone = 0;
    std::vector<Part> parts;
};

struct Particle {
    uint32_t head = 0x70656D74;  // "pemt" as the files store it
    std::string name;
    uint32_t flags = 0;
    int32_t parentBone = 0, count = 0;
    float speed = 0, variation = 0, coneAngle = 0, lifeSpan = 0, emissionRate = 0, width = 0, height = 0;
    uint32_t blendMode = 0, part = 0;
    float tailStartLength = 0, tailLength = 0, tailSpeed = 0, middleTime = 0, gravity = 0;
    int32_t numLoop = 1, rows = 1, cols = 1;  // written with kHasSequenceFrame
    std::array<float, 9> colors{};
    std::array<float, 3> alphas{};
    std::array<float, 3> scaling{};
    int32_t textureId = 0;
    std::array<float, 3> pivot{}, planeNormal{}, planeX{}, planeY{};
    uint8_t randomScale = 0;
    float randomScaleBegin = 0, randomScaleEnd = 0;
    std::array<float, 3> rotateVec{};
    uint8_t randomRotateVec = 0;
    std::array<float, 6> rotateVecMinMax{};
    std::array<float, 3> rotateVel{};
    uint8_t randomRotateVel = 0;
    std::array<float, 6> rotateVelMinMax{};
    int32_t trailing = 0;
};

struct RibbonKeyFrame {
    std::array<float, 3> offset{}, scale{1, 1, 1}, rotate{};
    std::array<float, 3> rgb255{255, 255, 255};
    float alpha = 1, time = 0;
};

struct Ribbon {
    std::string name, parentBoneName, bindPartName;  // each cut or zero-padded to 80 bytes
    int32_t parentBone = 0, textureId = 0;
    uint32_t edgePerSec = 0, edgeLifeSec = 0, blendMode = 0, vertexColor = 0, vertexAlpha = 0;
    int32_t maxElementCount = 0;
    uint32_t edgeDimensions = 0;
    std::array<std::array<float, 3>, 8> nodes{};
    std::array<std::array<float, 3>, 8> randomRanges{};  // offset min/max, scale, rotate, rgb
    std::array<float, 6> floats{};  // alpha min/max, max edge length, stride U, anim U, UV rotate
    std::array<uint8_t, 10> bytes{};
    std::optional<int32_t> keyFrameCount;  // written count; default: the number of key frames
    std::vector<RibbonKeyFrame> keyFrames;
};

struct Action {
    std::string name;
    int32_t start = 0, end = 0, hit = 0, unused = 0, ribbonStart = 0, ribbonEnd = 0;
};

struct Model {
    std::string leading = "model";
    bool versionBlock = true;
    uint32_t version = 1;
    uint32_t flags = kDefaultFlags;
    bool writeFlagTag = true;
    std::vector<std::string> textures;
    std::vector<Material> materials;
    uint32_t frameCount = 0;
    uint32_t sampleRate = 30;
    std::vector<int32_t> sampleFrames;                   // with kSampleAnim
    std::vector<std::vector<int32_t>> actionFrameLists;  // with kSampleAnim, one per action
    std::vector<Bone> bones;
    std::vector<Particle> particles;
    std::vector<Ribbon> ribbons;
    std::vector<Action> actions;
    bool skinnedMesh = true;
    std::vector<Vertex> vertices;
    std::vector<std::array<uint16_t, 3>> triangles;
    std::vector<std::vector<uint32_t>> boneGroups;
    std::vector<Chunk> chunks;
    std::array<float, 6> bbox{-1, -1, 0, 1, 1, 2};  // written with kHasBBox

    // Header counts, when a test wants them to disagree with the lists (-1: the list's size).
    int64_t textureCountOverride = -1, boneCountOverride = -1, vertexCountOverride = -1;
};

std::vector<uint8_t> Write(const Model& model);

// Key encoders: the stored forms of a value.
uint16_t EncodeTrans48(float v);
uint16_t EncodeScale48(float v);
std::array<uint16_t, 3> EncodeQuat48(const std::array<float, 4>& q);
std::array<uint8_t, 4> EncodeQuat64(const std::array<float, 4>& q, float scale);

// Models of a known shape: a small one with every section, and one of hero size
// (60 bones, 1,200 frames, 6,000 vertices, two chunks).
Model SampleModel();
Model HeroModel();
// The hero-sized model with a unit's actions (idle, run, attack, spell, born, dead and a few
// more), each a second long: what a battle unit plays.
Model UnitModel();
// An effect without actions: three bones, a particle emitter, a ribbon emitter and a billboard.
Model EffectModel();

// Packed text: the 12-byte header (with `sizeField`), then a zlib stream of `text`, scrambled.
std::vector<uint8_t> PackText(const std::vector<uint8_t>& text, const std::string& key,
                              int32_t sizeField = -1);
// A raw deflate stream of `data`.
std::vector<uint8_t> RawDeflate(const std::vector<uint8_t>& data);

}  // namespace X2Writer
