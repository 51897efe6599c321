// GPU data holders, render textures, command buffers, screen captures and camera matrices: the
// recorded state the rendering code is checked against.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/Camera.h"
#include "engine/CommandBuffer.h"
#include "engine/ComputeShader.h"
#include "engine/FrameLoop.h"
#include "engine/GpuData.h"
#include "engine/GpuDraws.h"
#include "engine/LightmapSettings.h"
#include "engine/Material.h"
#include "engine/Mesh.h"
#include "engine/RenderTexture.h"
#include "engine/SceneObject.h"
#include "engine/Screen.h"
#include "engine/ScreenCapture.h"
#include "engine/Transform.h"
#include "tests/engine/EngineFixture.h"

namespace {

// The tests here drive the engine's GPU-facing types and then read back what those types kept:
// buffer bytes and counters, lists of recorded dispatches and draws, command lists, matrices, or a
// PNG file. Misuse is part of most scenarios, and a refused call must answer false or null, or log
// an error, while leaving earlier contents as they were. The `log` used in several tests comes
// from the shared engine fixture. Draws, lightmaps, temporary textures and pending captures are
// reached through static calls, so they are not tied to an object local to a test.
class GpuDataTest : public EngineTest {};

TEST_F(GpuDataTest, AppendBufferCountsAndCopiesItsCountIntoArguments) {
    ComputeBuffer visible("output", 3, 4, ComputeBufferType::Append);
    ComputeBuffer args("args", 1, 5 * 4, ComputeBufferType::IndirectArguments);
    ASSERT_TRUE(args.setData(std::vector<uint32_t>{36, 0, 0, 0, 0}));
    // Two appends into a buffer of three elements leave one slot free for the overflow check
    // further down.
    for (uint32_t i : {7u, 9u}) EXPECT_TRUE(visible.append(&i));
    EXPECT_EQ(visible.counterValue(), 2u);
    EXPECT_EQ(visible.getData<uint32_t>()[1], 9u);
    // The last argument is a byte offset: 4 addresses the second uint32, so the count of 2 lands
    // in args[1] and the 36 in front of it survives.
    ASSERT_TRUE(ComputeBuffer::copyCount(visible, args, 4));
    EXPECT_EQ(args.getData<uint32_t>(), (std::vector<uint32_t>{36, 2, 0, 0, 0}));
    // Full, reset, refused copies and writes: nothing out of range.
    uint32_t x = 1;
    EXPECT_TRUE(visible.append(&x));
    // The third append filled the capacity of 3, so a fourth must be refused instead of growing
    // the buffer or writing past it.
    EXPECT_FALSE(visible.append(&x));
    visible.setCounterValue(0);
    EXPECT_EQ(visible.counterValue(), 0u);
    // A four-byte count at offset 18 would cover bytes 18 to 21 of a 20-byte buffer.
    EXPECT_FALSE(ComputeBuffer::copyCount(visible, args, 18));
    // With the roles swapped, the source is no append buffer and the target holds no indirect
    // arguments.
    EXPECT_FALSE(ComputeBuffer::copyCount(args, visible, 0));
    // Six uint32 values need 24 bytes and the buffer has 20. The write is refused whole: a
    // truncated one would have turned args[0] from 36 into 1.
    EXPECT_FALSE(args.setData(std::vector<uint32_t>(6, 1)));
    EXPECT_EQ(args.getData<uint32_t>()[0], 36u);
    // A negative element count must end as an empty buffer, not as a huge size after conversion to
    // unsigned.
    ComputeBuffer bad("bad", -1, 4);
    EXPECT_EQ(bad.bytes().size(), 0u);
    // Five operations were refused above, and the bound asks for at least four logged errors, so
    // it does not pin down one message for each.
    EXPECT_GE(log.count(LogType::Error), 4u);
}

TEST_F(GpuDataTest, ComputeShaderRecordsDispatchesWithTheirBindings) {
    ComputeShader cs("Culling", {"Culling"});
    ComputeBuffer in("in", 4, 4), out("out", 4, 4, ComputeBufferType::Append);
    const int k = cs.findKernel("Culling");
    EXPECT_EQ(k, 0);
    EXPECT_EQ(cs.findKernel("Missing"), -1);
    EXPECT_TRUE(cs.setBuffer(k, "_input", &in));
    // Only kernel 0 exists, so index 3 has nothing to bind to.
    EXPECT_FALSE(cs.setBuffer(3, "_input", &in));
    cs.setInt("instanceCount", 4);
    cs.setFloats("matrixvp", std::vector<float>(16, 0.5f));
    cs.setVectorArray("planes", std::vector<Vector4>(6, Vector4(0, 1, 0, 0)));
    // Integer division makes 4 / 640 zero, and the added 1 keeps the group count at one. Without
    // it, a small instance count would ask for zero groups, which is refused below.
    ASSERT_TRUE(cs.dispatch(k, 4 / 640 + 1, 1, 1));
    // This binding comes after the dispatch. If the record shared the kernel's live bindings
    // instead of copying them, it would show two buffers rather than one.
    cs.setBuffer(k, "_output", &out);
    // Zero groups in one dimension refuses the dispatch, and the refused call must leave no record
    // behind.
    EXPECT_FALSE(cs.dispatch(k, 0, 1, 1));
    ASSERT_EQ(cs.dispatches().size(), 1u);
    EXPECT_EQ(cs.dispatches()[0].buffers.size(), 1u);  // the binding as it was then
    EXPECT_EQ(cs.getInt("instanceCount"), 4);
    EXPECT_EQ(cs.getFloats("matrixvp")->size(), 16u);
    EXPECT_EQ(cs.getVectorArray("planes")->size(), 6u);
}

TEST_F(GpuDataTest, TextureArrayTakesTexturesOfItsSizeAndFormatOnly) {
    Texture2DArray arr("diffuse", 2, 2, 2, TextureFormat::BC7);
    Texture2D ok("a", 2, 2, TextureFormat::BC7);
    // BC7 packs each 4 x 4 texel block into 16 bytes, so even a 2 x 2 texture takes one full
    // block, which is the length of this string.
    ok.loadRawData("0123456789abcdef");
    Texture2D big("b", 4, 4, TextureFormat::BC7);
    Texture2D rgba("c", 2, 2, TextureFormat::RGBA32);
    EXPECT_TRUE(arr.copyTexture(ok, 1));
    // The array has two slices, so 1 is the last valid index and both 2 and -1 fall outside it.
    EXPECT_FALSE(arr.copyTexture(ok, 2));
    EXPECT_FALSE(arr.copyTexture(ok, -1));
    EXPECT_FALSE(arr.copyTexture(big, 0));
    EXPECT_FALSE(arr.copyTexture(rgba, 0));
    // Slice 0 was the target of the two mismatched copies. It must still be unfilled, which shows
    // that size and format are checked before anything is written.
    EXPECT_FALSE(arr.slice(0)->filled);
    EXPECT_EQ(arr.slice(1)->source, "a");
    EXPECT_EQ(arr.slice(1)->bytes, "0123456789abcdef");
    EXPECT_EQ(arr.slice(2), nullptr);
}

TEST_F(GpuDataTest, IndirectDrawReadsItsArgumentsWhenSubmitted) {
    Mesh mesh("cluster");
    Shader shader("Test/Cluster", 2000, {});
    Material mat("m", &shader);
    ComputeBuffer args("args", 1, 20, ComputeBufferType::IndirectArguments);
    args.setData(std::vector<uint32_t>{36, 12, 0, 0, 0});
    ASSERT_TRUE(GpuDraws::drawMeshInstancedIndirect(&mesh, 0, &mat,
                                                    Bounds(Vector3(), Vector3(1501, 1501, 1501)), &args, 0,
                                                    ShadowCastingMode::Off, true));
    // The buffer changes after the draw was submitted. The record has to keep the 12 it read at
    // submission; reading the buffer later would give 99.
    args.setData(std::vector<uint32_t>{36, 99, 0, 0, 0});
    // Five uint32 arguments take 20 bytes, and starting at byte 4 leaves only 16.
    EXPECT_FALSE(GpuDraws::drawMeshInstancedIndirect(&mesh, 0, &mat, Bounds(), &args, 4));
    EXPECT_FALSE(GpuDraws::drawMeshInstancedIndirect(nullptr, 0, &mat, Bounds(), &args));
    ASSERT_EQ(GpuDraws::draws().size(), 1u);
    EXPECT_EQ(GpuDraws::draws()[0].args[1], 12u);
    EXPECT_EQ(GpuDraws::draws()[0].shadowCasting, ShadowCastingMode::Off);
    GpuDraws::clear();
    EXPECT_TRUE(GpuDraws::draws().empty());
}

TEST_F(GpuDataTest, LightmapsAndMaterialExtras) {
    Texture2D lm("lm0", 4, 4);
    LightmapSettings::setLightmaps({{&lm, nullptr}});
    ASSERT_EQ(LightmapSettings::lightmaps().size(), 1u);
    EXPECT_EQ(LightmapSettings::lightmaps()[0].color.get(), &lm);

    Shader shader("Test/Trail", 3000, {{"_MainTex", ShaderPropertyType::Texture}});
    Material m("trail", &shader);
    // Logging has to be on before the first write, because the log compared at the end of the test
    // lists the writes in call order.
    m.setWriteLogging(true);
    // A matrix that was not set reads as identity. The shader declares only _MainTex, so the names
    // used here also show that undeclared properties can be stored and read.
    EXPECT_EQ(m.getMatrix("_MatX_ObjectToWorld"), Matrix4x4::identity());
    const Matrix4x4 t = Matrix4x4::translate(Vector3(1, 2, 3));
    m.setMatrix("_MatX_ObjectToWorld", t);
    EXPECT_EQ(m.getMatrix("_MatX_ObjectToWorld"), t);
    Texture2DArray arr("arr", 1, 1, 1, TextureFormat::BC7);
    ComputeBuffer buf("b", 1, 4);
    m.setTextureArray("_diffusetexarray", &arr);
    m.setBuffer("_vertexbuffer", &buf);
    EXPECT_EQ(m.getTextureArray("_diffusetexarray"), &arr);
    EXPECT_EQ(m.getBuffer("_vertexbuffer"), &buf);
    m.setMainTexture(&lm);
    EXPECT_EQ(m.mainTexture(), &lm);

    // Property ids: stable, 0 for the empty name, unknown ids write nothing.
    const int id = Shader::propertyToId("_MainTex");
    EXPECT_EQ(Shader::propertyToId("_MainTex"), id);
    EXPECT_NE(Shader::propertyToId("_Other"), id);
    EXPECT_EQ(Shader::propertyToId(""), 0);
    // The scale is written by id and read back by name, so both routes must reach the same slot.
    m.setTextureScale(id, Vector2(2, 3));
    EXPECT_EQ(m.textureSlot("_MainTex")->scale, Vector2(2, 3));
    m.setTextureOffset(987654, Vector2(1, 1));
    EXPECT_TRUE(log.contains(LogType::Error, "property id 987654"));
    // _MainTex appears twice, once for the main texture and once for its scale. The refused offset
    // write adds no entry.
    EXPECT_EQ(m.writeLog(), (std::vector<std::string>{"_MatX_ObjectToWorld", "_diffusetexarray",
                                                      "_vertexbuffer", "_MainTex", "_MainTex"}));
}

TEST_F(GpuDataTest, TemporaryRenderTexturesAreReusedAfterRelease) {
    RenderTexture* a = RenderTexture::getTemporary(256, 128, 24, RenderTextureFormat::RGBA32);
    ASSERT_TRUE(a->isTemporary());
    RenderTexture* b = RenderTexture::getTemporary(256, 128, 24);  // Default is RGBA32: same kind
    // The first texture is still held, so an identical request must get a different one, or two
    // users would draw into the same target.
    EXPECT_NE(a, b);
    EXPECT_EQ(b->format(), RenderTextureFormat::RGBA32);
    EXPECT_TRUE(RenderTexture::releaseTemporary(a));
    // The second release is refused; accepting it could put the same texture into the pool twice
    // and hand it to two callers.
    EXPECT_FALSE(RenderTexture::releaseTemporary(a));
    EXPECT_EQ(RenderTexture::getTemporary(256, 128, 24), a);
    EXPECT_NE(RenderTexture::getTemporary(256, 128, 0), a);
    RenderTexture own("own", 8, 8, 16);
    // A texture built by its constructor belongs to its owner and must not enter the pool.
    EXPECT_FALSE(RenderTexture::releaseTemporary(&own));
    RenderTexture::releaseTemporary(b);
    // The weak reference is taken while the texture still exists, so its destruction can be
    // checked without touching the raw pointer afterwards.
    WeakRef<RenderTexture> bref(b);
    EXPECT_EQ(RenderTexture::releaseUnusedTemporaries(), 1u);
    EXPECT_FALSE(bref);
    // Left are the reused first texture and the one without depth, both still held. A reset drops
    // held textures as well.
    EXPECT_EQ(RenderTexture::temporaryCount(), 2u);
    Engine::reset();
    EXPECT_EQ(RenderTexture::temporaryCount(), 0u);
}

TEST_F(GpuDataTest, CameraStagesHoldCommandBuffersInOrder) {
    SceneObject* o = SceneObject::create("ui camera");
    auto* cam = o->add<Camera>();
    RenderTexture target("minimap", 128, 128);
    Shader shader("Test/Minimap", 3000, {});
    Material blit("blit", &shader);
    CommandBuffer cb("copy screen");
    const int tmp = Shader::propertyToId("_ScreenCopyTexture");
    cb.getTemporaryRT(tmp, -1, -1, 0, FilterMode::Bilinear);
    // The commands share the temporary's id, so their order matters: it is created, filled from
    // the active target, read, and only then released.
    cb.blit(RenderTargetId::currentActive(), RenderTargetId::temporary(tmp));
    cb.blit(RenderTargetId::temporary(tmp), RenderTargetId::of(&target), &blit);
    cb.releaseTemporaryRT(tmp);
    ASSERT_EQ(cb.size(), 4u);
    EXPECT_EQ(cb.commands()[0].filter, FilterMode::Bilinear);
    EXPECT_EQ(cb.commands()[2].destination.texture.get(), &target);
    EXPECT_EQ(cb.commands()[2].material.get(), &blit);
    EXPECT_EQ(cb.commands()[3].kind, RenderCommand::Kind::ReleaseTemporary);

    CommandBuffer other("other");
    cam->addCommandBuffer(CameraStage::AfterHaloAndLensFlares, &cb);
    // Adding a buffer twice to one stage keeps a single entry at its first position, so one
    // removal is enough to take it out.
    cam->addCommandBuffer(CameraStage::AfterHaloAndLensFlares, &cb);
    cam->addCommandBuffer(CameraStage::AfterHaloAndLensFlares, &other);
    cam->addCommandBuffer(CameraStage::AfterEverything, &cb);
    EXPECT_EQ(cam->commandBuffers(CameraStage::AfterHaloAndLensFlares),
              (std::vector<CommandBuffer*>{&cb, &other}));
    cam->removeCommandBuffer(CameraStage::AfterHaloAndLensFlares, &cb);
    EXPECT_EQ(cam->commandBuffers(CameraStage::AfterHaloAndLensFlares),
              (std::vector<CommandBuffer*>{&other}));
    // Stages keep separate lists: the same buffer is still attached here after its removal from
    // the other stage.
    EXPECT_EQ(cam->commandBuffers(CameraStage::AfterEverything).size(), 1u);
}

TEST_F(GpuDataTest, CameraMatricesMapTheViewIntoClipSpace) {
    SceneObject* o = SceneObject::create("cam");
    auto* cam = o->add<Camera>();
    cam->setAspect(2.0f);
    // Half of 90 degrees has a tangent of 1, so at the near plane, distance 1, the view reaches 1
    // up and 2 sideways with the aspect of 2.
    cam->setFieldOfView(90.0f);
    cam->setNearClipPlane(1.0f);
    cam->setFarClipPlane(101.0f);
    o->transform()->setLocalPosition(Vector3(0, 0, -10));
    // A point 1 unit in front of the camera lies at camera-space z -1 and on the near plane.
    const Matrix4x4 view = cam->worldToCameraMatrix();
    EXPECT_EQ(view.multiplyPoint(Vector3(0, 0, -9)), Vector3(0, 0, -1));
    const Matrix4x4 vp = cam->projectionMatrix() * view;
    EXPECT_NEAR(vp.multiplyPoint(Vector3(0, 0, -9)).z, -1.0f, 1e-5f);
    // World z 91 is 101 units from the camera at -10, exactly the far plane, where clip depth is
    // +1.
    EXPECT_NEAR(vp.multiplyPoint(Vector3(0, 0, 91)).z, 1.0f, 1e-4f);
    // The right edge at the near plane: x = tan(45) * aspect.
    EXPECT_NEAR(vp.multiplyPoint(Vector3(2, 0, -9)).x, 1.0f, 1e-5f);
    // The GPU form moves depth at the near plane from -1 to 0 and, with the flag set, flips y: the
    // top edge, y = 1 at distance 1, comes out at -1.
    const Matrix4x4 gpu = GpuDraws::gpuProjectionMatrix(cam->projectionMatrix(), true) * view;
    EXPECT_NEAR(gpu.multiplyPoint(Vector3(0, 0, -9)).z, 0.0f, 1e-5f);
    EXPECT_NEAR(gpu.multiplyPoint(Vector3(0, 1, -9)).y, -1.0f, 1e-5f);
}

TEST_F(GpuDataTest, ScreenCaptureWritesAClearedPngOfTheScreenAtTheEndOfTheFrame) {
    // The process id in the name keeps test processes running at the same time out of each other's
    // directory.
    const auto dir = std::filesystem::temp_directory_path() / ("capture_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Screenshot.png").string();
    Screen::setSize(64, 32);
    ScreenCapture::captureScreenshot(path);
    // The parent directory does not exist, so this capture fails when it is written, and that must
    // not stop the one queued before it.
    ScreenCapture::captureScreenshot((dir / "missing" / "x.png").string());
    // A capture request is only queued; the file appears once the frame step has run.
    EXPECT_FALSE(std::filesystem::exists(path));
    FrameLoop::step(0.016f);
    ASSERT_TRUE(std::filesystem::exists(path));
    std::ifstream f(path, std::ios::binary);
    // The empty braces make a default iterator, which marks the end of the stream, so the whole
    // file is read.
    std::string bytes((std::istreambuf_iterator<char>(f)), {});
    // The texture starts at 0 x 0, so the size checked below can only come from the decoded image.
    Texture2D t("shot", 0, 0);
    ASSERT_TRUE(t.loadImage(bytes));
    EXPECT_EQ(t.width(), 64);
    EXPECT_EQ(t.height(), 32);
    EXPECT_EQ(t.getPixel(10, 10).a, 0);
    EXPECT_TRUE(log.contains(LogType::Error, "cannot write"));
    // The failed capture must leave the queue too, or it would be tried again on later frames.
    EXPECT_EQ(ScreenCapture::pendingCount(), 0u);
    std::filesystem::remove_all(dir);
}

}  // namespace
