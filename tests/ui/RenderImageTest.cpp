// Camera pictures in raw images: the temporary texture of a render image and its release, the
// fish-eye raw image's texture size, and the minimap copy buffer on the interface camera.
#include <gtest/gtest.h>

#include "engine/Camera.h"
#include "engine/CommandBuffer.h"
#include "engine/Material.h"
#include "engine/RawImage.h"
#include "engine/RenderTexture.h"
#include "engine/Shader.h"
#include "resources/AtlasManager.h"
#include "tests/ui/UiFixture.h"
#include "ui/UICameraSplite.h"
#include "ui/UIRenderImage.h"

namespace {

// Shared base for the camera picture tests. Both components need a camera and a RawImage on their
// own object; given both, they make a render texture, set it as the camera's target and show it in
// the raw image. Destroying the object has to undo the camera side, since the camera lives on
// another object and outlasts it.
class RenderImageTest : public UiTest {
protected:
    Camera* NewCamera(const char* name = "cam") { return SceneObject::create(name)->add<Camera>(); }
};

TEST_F(RenderImageTest, RenderImageDrawsItsCameraIntoATemporaryItGivesBack) {
    Camera* cam = NewCamera();
    SceneObject* o = Rect("model", canvas, 0, 0, 100, 100);
    // The object stays inactive while the fields are filled in, because the texture is made during
    // activation: it is read right after setActive(true), with no Frame() between.
    o->setActive(false);
    auto* img = o->add<RawImage>();
    auto* r = o->add<UIRenderImage>();
    r->camera = cam;
    r->width = 256;
    r->height = 128;
    r->depth = 16;
    o->setActive(true);
    RenderTexture* rt = r->renderTexture.get();
    ASSERT_NE(rt, nullptr);
    EXPECT_TRUE(rt->isTemporary());
    EXPECT_EQ(rt->width(), 256);
    EXPECT_EQ(rt->height(), 128);
    EXPECT_EQ(rt->depthBits(), 16);
    EXPECT_EQ(cam->targetTexture(), rt);
    EXPECT_EQ(img->renderTexture(), rt);
    // The camera's pixel size follows its target, so it is 256 here whatever the screen size is.
    EXPECT_EQ(cam->pixelWidth(), 256);

    // The checks come after a Frame(), so the destruction has been carried out by then. The raw
    // pointer rt stays usable because the texture goes back to the pool and is not destroyed.
    Object::destroy(o);
    Frame();
    EXPECT_EQ(cam->targetTexture(), nullptr);
    EXPECT_EQ(RenderTexture::releasedTemporaryCount(), 1u);  // back in the pool
    // The next one of that kind is the same texture again.
    EXPECT_EQ(RenderTexture::getTemporary(256, 128, 16), rt);
    // The test took this texture itself, so it must also give it back.
    RenderTexture::releaseTemporary(rt);
}

// Each object lacks exactly one of the two things needed: the first has a raw image but no camera,
// the second a camera but no raw image. Neither may take a temporary, and the camera must keep
// drawing without a target.
TEST_F(RenderImageTest, RenderImageWithoutCameraOrRawImageMakesNothing) {
    SceneObject* a = Rect("noCamera", canvas, 0, 0, 100, 100);
    a->add<RawImage>();
    auto* r1 = a->add<UIRenderImage>();
    Camera* cam = NewCamera();
    SceneObject* b = Rect("noImage", canvas, 0, 0, 100, 100);
    // Inactive until the camera is set, so the missing raw image is the only possible reason for
    // making nothing.
    b->setActive(false);
    auto* r2 = b->add<UIRenderImage>();
    r2->camera = cam;
    b->setActive(true);
    EXPECT_EQ(r1->renderTexture.get(), nullptr);
    EXPECT_EQ(r2->renderTexture.get(), nullptr);
    EXPECT_EQ(RenderTexture::temporaryCount(), 0u);
    Object::destroy(a);
    Object::destroy(b);
    Frame();  // destruction clears only what exists
    EXPECT_EQ(cam->targetTexture(), nullptr);
    EXPECT_EQ(log.count(LogType::Error), 0u);
}

// The size is cut down to whole pixels, not rounded: 1280.6 x 720.4 gives 1280 x 720, where
// rounding would give a width of 1281.
TEST_F(RenderImageTest, FishEyeRawImageTakesTheWholePixelsOfItsRect) {
    Camera* ui = NewCamera("UICamera");
    SceneObject* o = Rect("screen", canvas, 0, 0, 1280.6f, 720.4f);
    auto* img = o->add<RawImage>();
    auto* f = o->add<FishEyeRawImage>();
    f->uiCamera = ui;
    // The camera is assigned after the component was added to an active object, so a frame has to
    // run before the texture is there.
    Frame();
    RenderTexture* rt = f->renderTexture.get();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->width(), 1280);
    EXPECT_EQ(rt->height(), 720);
    EXPECT_EQ(rt->depthBits(), 16);
    EXPECT_EQ(rt->format(), RenderTextureFormat::RGBA32);
    EXPECT_EQ(img->renderTexture(), rt);
    EXPECT_EQ(ui->targetTexture(), rt);
    // This texture belongs to the component and does not return to a pool, so rt may dangle after
    // the destruction. The weak reference can still be asked whether the texture is alive.
    WeakRef<RenderTexture> held(rt);
    Object::destroy(o);
    Frame();
    EXPECT_EQ(held.get(), nullptr);  // destroyed with the component
    // A camera left with this target would point at a destroyed texture.
    EXPECT_EQ(ui->targetTexture(), nullptr);
}

// The raw image is present and only uiCamera is unset, so the image must stay without a texture
// even after a frame has run.
TEST_F(RenderImageTest, FishEyeRawImageWithoutACameraDoesNothing) {
    SceneObject* o = Rect("screen", canvas, 0, 0, 100, 100);
    auto* img = o->add<RawImage>();
    auto* f = o->add<FishEyeRawImage>();
    Frame();
    EXPECT_EQ(f->renderTexture.get(), nullptr);
    EXPECT_FALSE(img->hasTexture());
}

// Sets up a camera with a disabled UICameraSplite beside it, plus the target texture and material
// that SetRtAndMt hands over. Each test decides for itself when to supply those two and when to
// enable the component, which is what adds the command buffer to the camera.
class MinimapTest : public RenderImageTest {
protected:
    Camera* ui = nullptr;
    UICameraSplite* splite = nullptr;
    RenderTexture* target = nullptr;
    Material* mat = nullptr;
    void SetUp() override {
        RenderImageTest::SetUp();
        SceneObject* o = SceneObject::create("UICamera");
        ui = o->add<Camera>();
        // Adding the component to an active object would enable it at once. Keeping the object
        // inactive until setEnabled(false) has run means no buffer is recorded before a test asks
        // for one.
        o->setActive(false);
        splite = o->add<UICameraSplite>();
        splite->setEnabled(false);
        o->setActive(true);
        target = Own(new RenderTexture("minimap", 256, 256));
        // The shader declares the three properties that SetRwImage writes and the tests read back
        // from the material.
        Shader* sh = Own(new Shader("Test/Minimap", 3000,
                                    {{"offsetUV", ShaderPropertyType::Vector},
                                     {"Xoffset", ShaderPropertyType::Float},
                                     {"Yoffset", ShaderPropertyType::Float}}));
        mat = Own(new Material("minimap", sh));
    }
    size_t Buffers() const { return ui->commandBuffers(CameraStage::AfterHaloAndLensFlares).size(); }
};

// With a 1920 x 1080 canvas, x is 400 / 1920 = 0.208333 and y is counted from the other edge, 1 -
// 200 / 1080 = 0.814815. The size 96 is divided by each side separately: 96 / 1920 = 0.05 and 96 /
// 1080 = 0.088889.
TEST_F(MinimapTest, WindowOffsetsAreFractionsOfTheCanvas) {
    SceneObject* canvasObj = Rect("UICanvas", canvas, 0, 0, 1920, 1080);
    Saroq::AtlasManager::Instance()->canvasTrs = Rt(canvasObj);
    auto* img = Rect("map", canvas, 0, 0, 100, 100)->add<RawImage>();
    // A return of 0 means nothing was placed and the image is left as it was; 1 means the material
    // and the image were both set.
    EXPECT_EQ(splite->SetRwImage(img, 400, 200, 96), 0);  // no render texture yet
    EXPECT_FALSE(img->hasTexture());
    splite->SetRtAndMt(target, mat);
    EXPECT_EQ(splite->SetRwImage(img, 400, 200, 96), 1);
    const Vector4 off = mat->getVector("offsetUV");
    EXPECT_NEAR(off.x, 0.208333f, 1e-6f);
    EXPECT_NEAR(off.y, 0.814815f, 1e-6f);
    EXPECT_EQ(off.z, 0.0f);
    EXPECT_NEAR(mat->getFloat("Xoffset"), 0.05f, 1e-6f);
    EXPECT_NEAR(mat->getFloat("Yoffset"), 0.088889f, 1e-6f);
    EXPECT_EQ(img->renderTexture(), target);
}

// Texture and material are supplied here, so the canvas is the one thing lacking. Without its size
// the fractions cannot be formed, so the call returns 0 and logs a warning.
TEST_F(MinimapTest, WithoutTheInterfaceCanvasNothingIsPlaced) {
    splite->SetRtAndMt(target, mat);
    auto* img = Rect("map", canvas, 0, 0, 100, 100)->add<RawImage>();
    EXPECT_EQ(splite->SetRwImage(img, 400, 200, 96), 0);
    EXPECT_FALSE(img->hasTexture());
    EXPECT_TRUE(log.contains(LogType::Warning, "no interface canvas"));
}

// The buffer runs in a fixed order: take a temporary, copy the active target into it, draw that
// copy through the material into the minimap texture, release the temporary. The release has to
// come last because the second blit still reads from the temporary.
TEST_F(MinimapTest, EnablingRecordsOneScreenCopyAfterTheFlaresAndDisablingTakesItAway) {
    splite->SetRtAndMt(target, mat);
    splite->setEnabled(true);
    ASSERT_EQ(Buffers(), 1u);
    // This pointer and the command list belong to the buffer of the first enabling, so they are
    // not used once the loop below starts disabling.
    const CommandBuffer* b = ui->commandBuffers(CameraStage::AfterHaloAndLensFlares)[0];
    const int copy = Shader::propertyToId("_ScreenCopyTexture");
    const auto& c = b->commands();
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].kind, RenderCommand::Kind::GetTemporary);
    EXPECT_EQ(c[0].nameId, copy);
    EXPECT_EQ(c[0].width, -1);
    EXPECT_EQ(c[0].height, -1);
    EXPECT_EQ(c[0].depthBits, 0);
    EXPECT_EQ(c[0].filter, FilterMode::Bilinear);
    EXPECT_EQ(c[1].kind, RenderCommand::Kind::Blit);
    EXPECT_EQ(c[1].source.kind, RenderTargetId::Kind::CurrentActive);
    EXPECT_EQ(c[1].destination.nameId, copy);
    EXPECT_EQ(c[2].kind, RenderCommand::Kind::Blit);
    EXPECT_EQ(c[2].source.nameId, copy);
    EXPECT_EQ(c[2].destination.texture.get(), target);
    EXPECT_EQ(c[2].material.get(), mat);
    EXPECT_EQ(c[3].kind, RenderCommand::Kind::ReleaseTemporary);

    // Repeated switching shows that each enabling is matched by a removal; a buffer left behind
    // would make the count 2 on a later round.
    for (int i = 0; i < 3; ++i) {
        splite->setEnabled(false);
        EXPECT_EQ(Buffers(), 0u);
        splite->setEnabled(true);
        EXPECT_EQ(Buffers(), 1u);
    }
    // Deactivating the object must clean up just as disabling the component does, and it leaves
    // the camera list empty too.
    splite->sceneObject()->setActive(false);
    EXPECT_EQ(Buffers(), 0u);
    EXPECT_TRUE(splite->m_Cameras.empty());
}

// The fixture's camera sits on another object and must not be picked up in place of the missing
// one.
TEST_F(MinimapTest, WithoutACameraNothingIsRecorded) {
    SceneObject* o = SceneObject::create("NoCamera");
    auto* s = o->add<UICameraSplite>();
    EXPECT_TRUE(s->m_Cameras.empty());
    EXPECT_EQ(s->_camera.get(), nullptr);
}

}  // namespace
