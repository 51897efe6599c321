#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "engine/AudioClip.h"
#include "engine/Texture.h"
#include "lua/LuaEnv.h"
#include "resources/ResourceAsyncOperation.h"
#include "resources/ResourceBindings.h"
#include "tests/resources/ResourceFixture.h"

namespace {

// A 2 x 2 image, top row first: red, green / blue, white (opaque).
const uint8_t kPixels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};

void Append(void* ctx, void* data, int size) {
    static_cast<std::string*>(ctx)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

std::string Png() {
    std::string out;
    stbi_write_png_to_func(Append, &out, 2, 2, 4, kPixels, 2 * 4);
    return out;
}

std::string Jpg(int w, int h) {
    std::vector<uint8_t> grey(static_cast<size_t>(w) * static_cast<size_t>(h) * 3, 128);
    std::string out;
    stbi_write_jpg_to_func(Append, &out, w, h, 3, grey.data(), 90);
    return out;
}

// An uncompressed 24-bit TGA, stored bottom row first as the format's default origin says.
std::string Tga() {
    std::string t(18, '\0');
    t[2] = 2;  // true colour
    t[12] = 2;
    t[14] = 2;
    t[16] = 24;
    // Bottom row (blue, white) first, each pixel as B, G, R.
    const uint8_t rows[] = {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0};
    t.append(reinterpret_cast<const char*>(rows), sizeof(rows));
    return t;
}

class DecodeTextureTest : public ResourceFixture {
protected:
    void TearDown() override {
        for (const WeakRef<Object>& o : made)
            if (o) Object::destroyImmediate(o.get());
        ResourceFixture::TearDown();
    }
    // Loads url and keeps the object it made, so the test frees it.
    LoadObject Load(const std::string& url, bool save = false) {
        LoadObject r = LoadNow(url, false, save);
        if (r && r->object) made.push_back(r->object);
        return r;
    }
    std::vector<WeakRef<Object>> made;
};

// Textures decode by their extension from the server: images to RGBA32 pixels read bottom row
// first, "dds" kept as bytes; image bytes that do not decode give null and an error.
TEST_F(DecodeTextureTest, DecodesTexturesFromTheServer) {
    const std::string dds = "DDS \x7c" + std::string(123, '\x01');
    server.Serve("a.png", Png());
    server.Serve("b.tga", Tga());
    server.Serve("c.dds", dds);
    server.Serve("d.jpg", Jpg(3, 5));
    server.Serve("e.png", "<html>not an image</html>");

    for (const char* file : {"a.png", "b.tga"}) {
        SCOPED_TRACE(file);
        LoadObject r = Load(server.base() + file);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, LoadValue::Kind::Engine);
        EXPECT_EQ(r->engineKind, "texture");
        auto* t = r->As<Texture2D>();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->name(), std::string(file).substr(0, 1));
        EXPECT_EQ(t->width(), 2);
        EXPECT_EQ(t->height(), 2);
        EXPECT_EQ(t->format(), TextureFormat::RGBA32);
        EXPECT_EQ(t->getPixel(0, 1), Color32(255, 0, 0, 255));  // top left
        EXPECT_EQ(t->getPixel(1, 1), Color32(0, 255, 0, 255));
        EXPECT_EQ(t->getPixel(0, 0), Color32(0, 0, 255, 255));  // bottom left
        EXPECT_EQ(t->getPixel(1, 0), Color32(255, 255, 255, 255));
    }

    LoadObject jpg = Load(server.base() + "d.jpg");
    ASSERT_NE(jpg, nullptr);
    ASSERT_NE(jpg->As<Texture2D>(), nullptr);
    EXPECT_EQ(jpg->As<Texture2D>()->width(), 3);
    EXPECT_EQ(jpg->As<Texture2D>()->height(), 5);
    EXPECT_TRUE(jpg->As<Texture2D>()->hasPixels());

    LoadObject raw = Load(server.base() + "c.dds");
    ASSERT_NE(raw, nullptr);
    auto* t = raw->As<Texture2D>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->format(), TextureFormat::Encoded);
    EXPECT_EQ(t->rawData(), dds);
    EXPECT_FALSE(t->hasPixels());

    EXPECT_EQ(Load(server.base() + "e.png"), nullptr);
    EXPECT_TRUE(Logged("texture does not decode: " + server.base() + "e.png"));
}

// An "mp3" becomes an audio clip holding the downloaded bytes; an empty one is an error.
TEST_F(DecodeTextureTest, DecodesAudioClips) {
    const std::string sound = std::string("ID3\x03\0\0", 6) + std::string(300, '\x55');
    server.Serve("music/theme.mp3", sound);
    server.Serve("empty.mp3", "");
    LoadObject r = Load(server.base() + "music/theme.mp3");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->engineKind, "audioclip");
    auto* clip = r->As<AudioClip>();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "theme");
    EXPECT_EQ(clip->data(), sound);
    EXPECT_EQ(r->As<Texture2D>(), nullptr);

    EXPECT_EQ(Load(server.base() + "empty.mp3"), nullptr);
    EXPECT_TRUE(Logged("audio clip has no bytes"));
}

// The made texture belongs to the caller: destroying it makes every result that carries it read
// null, and a saved result that lost its texture is loaded again instead of handed out dead.
TEST_F(DecodeTextureTest, SavedTextureDestroyedByItsOwnerIsLoadedAgain) {
    server.Serve("s.png", Png());
    const std::string url = server.base() + "s.png";
    LoadObject first = Load(url, true);
    ASSERT_NE(first, nullptr);
    Texture2D* t = first->As<Texture2D>();
    ASSERT_NE(t, nullptr);

    Got cached;
    lm().LoadAssets(url, Record(cached), 0, false, true, 0);
    EXPECT_EQ(cached.calls, 1);  // answered at once from the save cache
    EXPECT_EQ(cached.result, first);

    Object::destroyImmediate(t);
    EXPECT_TRUE(first->Lost());
    EXPECT_EQ(first->As<Texture2D>(), nullptr);

    Got again;
    lm().LoadAssets(url, Record(again), 0, false, true, 0);
    EXPECT_EQ(again.calls, 0);  // queued, not answered with the dead result
    ASSERT_TRUE(StepUntil([&] { return again.calls > 0; }));
    ASSERT_NE(again.result, nullptr);
    ASSERT_NE(again.result->As<Texture2D>(), nullptr);
    made.push_back(again.result->object);
    EXPECT_EQ(again.result->As<Texture2D>()->width(), 2);
}

// The engine's own asset code may bind its decoders; the queue then uses them.
TEST_F(DecodeTextureTest, BoundDecodersReplaceTheBuiltIn) {
    server.Serve("h.png", Png());
    std::string seenUrl;
    Saroq::LoadManager::engineAssets.textureFromBytes = [&](const std::string& u, const std::string&) {
        seenUrl = u;
        return new Texture2D("bound", 7, 9);
    };
    LoadObject r = Load(server.base() + "h.png");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(seenUrl, server.base() + "h.png");
    ASSERT_NE(r->As<Texture2D>(), nullptr);
    EXPECT_EQ(r->As<Texture2D>()->name(), "bound");
}

// Scripts receive made objects as the bridge's weak userdata: readable while alive, nil once
// destroyed; texts still arrive as strings.
TEST_F(DecodeTextureTest, ScriptsReceiveEngineObjectsAsWeakUserdata) {
    ResourceBindings::Register();
    server.Serve("lua.png", Png());
    server.Serve("lua.mp3", "sound");
    server.Serve("lua.txt", "words");
    LuaEnv env;
    env.DoString("base = '" + server.base() + R"('
        got = {}
        local lm = Saroq.LoadManager.Instance()
        for _, f in ipairs({'lua.png', 'lua.mp3', 'lua.txt'}) do
            lm:LoadAssets(base .. f, function(url, obj) got[f] = obj end, 0, false, false, 0)
        end
    )");
    ASSERT_TRUE(StepUntil([&] {
        return env.DoStringResult<bool>(
            "return got['lua.png'] ~= nil and got['lua.mp3'] ~= nil and "
            "got['lua.txt'] ~= nil");
    }));
    EXPECT_EQ(env.DoStringResult<int>("return got['lua.png'].width"), 2);
    EXPECT_EQ(env.DoStringResult<std::string>("return got['lua.png'].name"), "lua");
    EXPECT_EQ(env.DoStringResult<std::string>("return got['lua.mp3'].name"), "lua");
    EXPECT_EQ(env.DoStringResult<std::string>("return got['lua.txt']"), "words");

    env.DoString("got['lua.png']:Destroy() got['lua.mp3']:Destroy()");
    Object::flushDestroys();
    EXPECT_EQ(env.DoStringResult<bool>("return got['lua.png'].width == nil"), true);
    EXPECT_EQ(env.DoStringResult<bool>("return got['lua.mp3'].name == nil"), true);
}

}  // namespace
