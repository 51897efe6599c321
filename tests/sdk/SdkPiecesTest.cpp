// The web view's close control and copies, and the crash reporter's settings.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "sdk/CrashReporterSettings.h"
#include "sdk/WebView.h"

namespace {

TEST(WebViewStandIn, CloseControlAsksEveryHandler) {
    Engine::reset();
    WebView* v = SceneObject::create("web")->add<WebView>();
    v->show(true, true, 1.0f);
    int asked = 0;
    // The returned id is the only way this test can take the handler away again later.
    uint64_t keep = v->addShouldClose([&](WebView*) {
        ++asked;
        return false;
    });
    v->addShouldClose([&](WebView*) {
        ++asked;
        return true;
    });
    // The first handler's no does not cut the round short: the second is still asked, so asked is
    // 2, and one no keeps the view open.
    v->pressClose();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(v->showing());  // one said no
    EXPECT_TRUE(v->removeShouldClose(keep));
    // The id is used up by the first removal, so a second one reports false.
    EXPECT_FALSE(v->removeShouldClose(keep));
    // Only the handler that agrees is left, so this press closes the view.
    v->pressClose();
    EXPECT_FALSE(v->showing());
    v->setBackButtonEnabled(false);
    // Gives the source a handler, so the copy's count of 0 shows that handlers are dropped, while
    // the back button setting is carried over.
    v->addShouldClose([](WebView*) { return false; });
    SceneObject* copy = SceneObject::copy(v->sceneObject());
    WebView* c = copy->get<WebView>();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->backButtonEnabled());
    EXPECT_EQ(c->shouldCloseCount(), 0u);  // a copy starts without handlers
    EXPECT_EQ(c->url(), "");
    std::string msg;
    c->onMessageReceived().addListener([&](WebView*, std::string m) { msg = m; });
    c->receiveMessage("hi");
    EXPECT_EQ(msg, "hi");
    Engine::reset();
}

TEST(CrashReporterSettingsRule, AppIdsAreTenLowercaseHexCharacters) {
    CrashReporterSettings::ResetToDefaults();
    EXPECT_EQ(CrashReporterSettings::AppIdAndroid(), "");
    struct Case {
        const char* id;
        bool ok;
    } cases[] = {{"0123456789", true}, {"abcdef0123", true},   {"", true},           {"ABCDEF0123", false},
                 {"012345678", false}, {"0123456789a", false}, {"012345678g", false}};
    // The order of the cases matters: the empty id is the last accepted one, and the four refused
    // after it must leave it stored.
    for (const auto& c : cases) EXPECT_EQ(CrashReporterSettings::SetAppIdAndroid(c.id), c.ok) << c.id;
    EXPECT_EQ(CrashReporterSettings::AppIdAndroid(), "");  // the last accepted one
    EXPECT_TRUE(CrashReporterSettings::SetAppIdiOS("a1b2c3d4e5"));
    EXPECT_FALSE(CrashReporterSettings::SetAppIdiOS("nope"));
    EXPECT_EQ(CrashReporterSettings::AppIdiOS(), "a1b2c3d4e5");
    CrashReporterSettings::SetUploadUrlAndroid("https://crash.example/a");
    EXPECT_EQ(CrashReporterSettings::UploadUrlAndroid(), "https://crash.example/a");
    // The settings are static, so they are put back for whatever test runs next.
    CrashReporterSettings::ResetToDefaults();
}

}  // namespace
