// The helpers as the scripts reach them, in a real Lua environment.
#include "core/CoreHelperBindings.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "core/Tool.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/SceneObject.h"
#include "lua/LuaClass.h"

namespace {

// Binds the helpers into a new Lua environment for each test. The stack must be empty again at the
// end, so a binding that leaves a value behind fails the test that called it.
class CoreHelperBindingsTest : public ::testing::Test {
protected:
    void SetUp() override { CoreHelperBindings::Bind(env); }
    void TearDown() override {
        if (env.L()) EXPECT_EQ(lua_gettop(env.L()), 0);
    }
    LuaEnv env;
};

TEST_F(CoreHelperBindingsTest, ToolFromScripts) {
    // 1536 bytes divided by 1024 gives 1.5, printed with two decimals.
    EXPECT_EQ(env.DoStringResult<std::string>("return Tool.SizeFormatNum2String(1536)"), "1.50KB");
    EXPECT_TRUE(env.DoStringResult<bool>("return Tool.IsHero(13) and not Tool.IsHero(12)"));
    // The binding returns two Lua values, which the script joins so that one string can check
    // both.
    EXPECT_EQ(
        env.DoStringResult<std::string>("local h, s = Tool.ComputeHeroSkinID(60153) return h .. ',' .. s"),
        "15,4");
    // The 32-bit value splits into 16-bit halves. Lua prints them in decimal, 4660 and 22136,
    // hence to_string on the expected side.
    EXPECT_EQ(
        env.DoStringResult<std::string>(
            "local p = Tool.Script_Util_HighLowValue(0x12345678) return p.HighPart .. ',' .. p.LowPart"),
        std::to_string(0x1234) + "," + std::to_string(0x5678));
    // The packed text carries an MP: tag in front, and unpacking gives back the 300 characters
    // without it.
    EXPECT_TRUE(env.DoStringResult<bool>(
        "local z = Tool.ZipWithMP(string.rep('abc', 100)) return z:sub(1, 3) == 'MP:' and "
        "Tool.UnZipCompression(z, 3, 16) == string.rep('abc', 100)"));
    // Data that has the tag but cannot be unpacked comes back unchanged instead of raising, unlike
    // DecompressBytes below.
    EXPECT_TRUE(env.DoStringResult<bool>("return Tool.UnZipCompression('MP:junk', 3, 16) == 'MP:junk'"));
    EXPECT_TRUE(env.DoStringResult<bool>(
        "local e = Tool.EncryptionData('print(1)') return e:sub(1, 3) == 'NP:' and Tool.DecryptionData(e) == "
        "'print(1)'"));
    // The top byte is taken as alpha here: 0x80 is 128, so the result is 128/255, about 0.502.
    EXPECT_NEAR(env.DoStringResult<float>("return Tool.GetColor(0x80FF0000, true).a"), 128.0f / 255, 1e-6);
    Tool::m_startTimeMills = 1234;
    // The script sees the value just set from C++; the next check goes the other way, with a
    // script write read back in C++.
    EXPECT_EQ(env.DoStringResult<int64_t>("return Tool.currentTimeMillis()"), 1234);
    EXPECT_EQ(env.DoStringResult<int64_t>("Tool.m_startTimeMills = 99 return Tool.m_startTimeMills"), 99);
    EXPECT_EQ(Tool::m_startTimeMills, 99);
    // A raised failure is a Lua error the script can catch.
    EXPECT_TRUE(env.DoStringResult<bool>("return not pcall(Tool.DecompressBytes, 'junk', 0)"));
}

TEST_F(CoreHelperBindingsTest, GeometryHelpersFromScripts) {
    // A table with z is a 3D vector (rotated in degrees about an axis), one without a 2D point
    // (rotated in radians about a centre).
    EXPECT_EQ(env.DoStringResult<std::string>(R"(
        local v = Tool.Rotate({x = 1, y = 0, z = 0}, {x = 0, y = 1, z = 0}, 90)
        local p = Tool.Rotate({x = 2, y = 1}, {x = 1, y = 1}, math.pi / 2)
        return string.format('%.3f,%.3f,%.3f|%.3f,%.3f|%s', v.x, v.y, v.z, p.x, p.y, tostring(p.z))
    )"),
              "0.000,0.000,-1.000|1.000,2.000|nil");
    // The matrix fills the empty table passed in. A quarter turn about z takes (1, 0, 0) to (0, 1,
    // 0), and the translation of 5 then moves x, giving (5, 1, 0).
    EXPECT_EQ(env.DoStringResult<std::string>(R"(
        local m = Tool.kmMat4RotationAxisAngle({}, {x = 0, y = 0, z = 1}, math.pi / 2)
        m.m30 = 5  -- translation sits in row 3 for the row-vector product
        local q = Tool.VxM({x = 1, y = 0, z = 0}, m)
        return string.format('%.3f,%.3f,%.3f|%g', q.x, q.y, q.z, m.m33)
    )"),
              "5.000,1.000,0.000|1");
    // Plain numbers fit neither form, so the call raises; the first value pcall returns is false.
    EXPECT_FALSE(env.DoStringResult<bool>("return pcall(Tool.Rotate, 1, 2)"));
}

TEST_F(CoreHelperBindingsTest, PointerOverInterfaceFromScripts) {
    // The fixture owns only the Lua environment, so a test that builds scene objects resets the
    // engine itself, before and after.
    Engine::reset();
    SceneObject* canvas = RectTransform::createObject("ui");
    canvas->add<Canvas>();
    SceneObject* img = RectTransform::createObject("img", canvas->transform());
    static_cast<RectTransform*>(img->transform())->setSizeDelta(Vector2{100, 100});  // screen centre
    img->add<Image>();
    // Layer 5 matches the mask 1 << 5 but not 1 << 6, while -1 has every bit set and matches
    // whatever the layer.
    img->setLayer(5);
    // Tries the form without a position, the table form and the form with x, y and a layer mask.
    // The image covers 590 to 690 by 310 to 410, so (640, 360) is inside and (0, 0) is not.
    const std::string probe = R"(
        return table.concat({tostring(Tool.IsPointerOverGameObject()),
            tostring(Tool.IsPointerOverGameObject({x = 640, y = 360, z = 0})),
            tostring(Tool.IsPointerOverGameObject(640, 360, -1)),
            tostring(Tool.IsPointerOverGameObject(640, 360, 1 << 5)),
            tostring(Tool.IsPointerOverGameObject(640, 360, 1 << 6)),
            tostring(Tool.IsPointerOverGameObject(0, 0, -1))}, ',')
    )";
    // Without an event system, all forms answer false, even over the image.
    EXPECT_EQ(env.DoStringResult<std::string>(probe), "false,false,false,false,false,false");
    SceneObject::create("events")->add<EventSystem>()->setSelected(img);
    EXPECT_EQ(env.DoStringResult<std::string>(probe), "true,true,true,true,false,false");
    // Two numbers without a mask are not an accepted form and raise an error.
    EXPECT_FALSE(env.DoStringResult<bool>("return pcall(Tool.IsPointerOverGameObject, 1, 2)"));
    Engine::reset();
}

TEST_F(CoreHelperBindingsTest, TrieFilterFromScripts) {
    // The keys overlap on purpose. FindOne stops at the shorter key and returns the 0 it was added
    // with, FindAll reports both, and Replace masks the longer match, four characters. Empty text
    // holds no masked word.
    EXPECT_EQ(env.DoStringResult<std::string>(R"(
        local f = TrieFilter.New()
        f:AddKey('ab', 0) f:AddKey('abcd', 1)
        local one, idx = f:FindOne('xabcdx')
        local all = f:FindAll('xabcdx')
        return one .. idx .. '|' .. table.concat(all, ',') .. '|' .. f:Replace('xabcdx', '*') .. '|' ..
               tostring(f:HasMaskWord(''))
    )"),
              "ab0|ab,abcd|x****x|false");
}

TEST_F(CoreHelperBindingsTest, CiphersFromScripts) {
    // The 20 bytes are padded to two 16-byte blocks, 32 bytes, and the short header adds 2, making
    // 34. The header's second byte holds the plain length, 20, which lets Decrypt drop the
    // padding.
    EXPECT_TRUE(env.DoStringResult<bool>(R"(
        local c = CryptoHelper.New(CryptoHelper.CryptoMethod.AES, CryptoHelper.HeaderType.SHORT,
                                   '000102030405060708090a0b0c0d0e0f', '2b7e151628aed2a6abf7158809cf4f3c')
        local plain = string.rep('z', 20)
        local e = c:Encrypt(plain, 0, #plain, false)
        return #e == 34 and e:byte(2) == 20 and c:Decrypt(e, 0, #e) == plain
    )"));
    EXPECT_TRUE(env.DoStringResult<bool>("return AES.AESDecrypt(AES.AESEncrypt('hello')) == 'hello'"));
    EXPECT_TRUE(env.DoStringResult<bool>("return not pcall(AES.AESDecrypt, '***')"));
    // An odd number of hex digits cannot form whole bytes, so parsing raises.
    EXPECT_TRUE(env.DoStringResult<bool>("return not pcall(CryptoHelper.ParseHexString, 'abc')"));
}

TEST_F(CoreHelperBindingsTest, InstancePoolFromScriptsOnceSceneObjectsAreBound) {
    Engine::reset();
    // The pool hands scene objects to the script, so their class must be bound before the script
    // can read a name from one.
    LuaClass<SceneObject>(env, "SceneObject").Property("name", [](SceneObject& o) { return o.name(); });
    SceneObject* tmpl = SceneObject::create("tmpl");
    SceneObject::create("pool");
    // The manager is given the names of the template and pool objects. An instance handed back
    // waits in the pool, and the next request returns that same object instead of cloning another.
    EXPECT_TRUE(env.DoStringResult<bool>(R"(
        local m = InstanceManager.New('tmpl', 'pool')
        local a = m:GetInstance()
        m:DelInstance(a, false)
        return m.WaitingCount == 1 and m:GetInstance() == a and a.name == 'tmpl(Clone)'
    )"));
    // With the template gone, a new manager has nothing to clone and answers nil rather than
    // raising.
    Object::destroyImmediate(tmpl);
    EXPECT_TRUE(env.DoStringResult<bool>("return InstanceManager.New('tmpl', 'pool'):GetInstance() == nil"));
    Engine::reset();
}

TEST(CoreHelpersLuaRun, ScriptsReachTheHelpers) {
    // Runs the helpers in the separate lua-run program. Error output is merged into standard
    // output so that a script failure appears in the test's message.
    const std::string cmd =
        std::string(GC_BIN_DIR) + "/lua-run " + GC_FIXTURES_DIR + "/core/helpers.lua 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (fgets(buf, sizeof buf, p)) out += buf;
    // This is the raw wait status: 0 means a normal exit with code 0, so a run ended by a signal
    // fails too.
    const int status = pclose(p);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("core helpers ok"), std::string::npos) << out;
}

}  // namespace
