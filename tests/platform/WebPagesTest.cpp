// Web pages: one page at a time in a copy of the web-view template, the system browser without
// one, the close callback values, refused addresses, the safe-browsing view and the addresses.
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/FrameLoop.h"
#include "engine/SceneObject.h"
#include "platform/UIWebBrowseObj.h"
#include "platform/URLSetting.h"
#include "platform/WebAddress.h"
#include "platform/WebViewTool.h"

namespace {

// Opens addresses through the browse object and follows where they end up: in a copy of the
// template page, in the system browser or nowhere. The caller learns the outcome through a
// callback number, which the tests collect in vectors and compare as whole sequences, so an extra
// or missing call shows. Loading a page and removing its object are checked after a frame step,
// while callbacks and the tracked page are checked right after the call. The rules for addresses
// and the stored addresses are tested apart, without a scene.
class WebPages : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        screen = SceneObject::create("Screen");
        browse = screen->add<UIWebBrowseObj>();
        // The template hangs under the screen but is not yet given to the browse object. Tests
        // that want pages inside the application set webObjRoot themselves; the others get the
        // system browser.
        SceneObject* tpl = SceneObject::create("WebTemplate", screen->transform());
        tplView = tpl->add<WebView>();
        // The template stays hidden, so a copy has to be switched on before it can be seen.
        tpl->setActive(false);
    }
    void TearDown() override { Engine::reset(); }
    // The callback holds a reference to the vector, so the vector must live for as long as the
    // callback may be called.
    UIWebBrowseObj::CloseCallback Record(std::vector<int>& into) {
        return [&into](int32_t v) { into.push_back(v); };
    }
    SceneObject* screen = nullptr;
    UIWebBrowseObj* browse = nullptr;
    WebView* tplView = nullptr;
};

TEST_F(WebPages, WithoutATemplateTheSystemBrowserOpens) {
    std::vector<int> got;
    browse->ShowUrl("https://news.example/a?b=1", Record(got));
    // -1 tells the caller that the address went to the system browser, so there is no page here to
    // close later.
    EXPECT_EQ(got, std::vector<int>{-1});
    EXPECT_EQ(Application::openedURLs(), std::vector<std::string>{"https://news.example/a?b=1"});
    EXPECT_FALSE(browse->currentWeb);
    browse->ShowUrl("https://news.example/c", nullptr);  // no callback given: nothing to call
    EXPECT_EQ(Application::openedURLs().size(), 2u);
}

TEST_F(WebPages, PageOpensInACopyAndClosesWithZeroEveryTime) {
    browse->webObjRoot = tplView;
    std::vector<int> got;
    browse->ShowUrl("https://help.example/", Record(got));
    EXPECT_TRUE(got.empty());
    WebView* page = browse->currentWeb.get();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page, tplView);
    EXPECT_EQ(page->sceneObject()->name(), "WebTemplate(Clone)");
    EXPECT_TRUE(page->sceneObject()->activeSelf());
    EXPECT_EQ(page->url(), "https://help.example/");
    EXPECT_TRUE(page->showing());
    EXPECT_FALSE(page->showFade());
    EXPECT_FALSE(page->showEdge());
    EXPECT_FLOAT_EQ(page->showDuration(), 0.4f);
    EXPECT_FALSE(page->backButtonEnabled());
    EXPECT_TRUE(tplView->backButtonEnabled());  // the template keeps its own
    std::vector<std::string> finished;
    // Adding the listener after ShowUrl is early enough, because the page reports that it has
    // finished during the next frame step.
    page->onPageFinished().addListener([&](WebView*, int32_t status, std::string url) {
        finished.push_back(std::to_string(status) + " " + url);
    });
    FrameLoop::step(0.02f);
    EXPECT_EQ(finished, std::vector<std::string>{"200 https://help.example/"});

    // A weak reference, so the test can ask whether the copy still exists after closing without
    // keeping it alive or touching a freed object.
    WeakRef<SceneObject> copy(page->sceneObject());
    browse->CloseUrl();
    EXPECT_EQ(got, std::vector<int>{0});
    EXPECT_FALSE(browse->currentWeb);
    FrameLoop::step(0.02f);
    EXPECT_FALSE(copy);
    browse->CloseUrl();  // no page: the last callback hears 0 again
    EXPECT_EQ(got, (std::vector<int>{0, 0}));
}

TEST_F(WebPages, ASecondPageTellsTheNewCallbackOne) {
    browse->webObjRoot = tplView;
    std::vector<int> first, second;
    browse->ShowUrl("https://a.example/", Record(first));
    // Taken before the second ShowUrl, because currentWeb then moves on to the new page and gives
    // no way back to the old one.
    WeakRef<WebView> oldPage(browse->currentWeb.get());
    browse->ShowUrl("https://b.example/", Record(second));
    EXPECT_TRUE(first.empty());
    // 1 tells the new caller that another page was already open; it does not mean closed. The
    // first caller hears nothing, neither now nor when its page is closed, since its callback has
    // been replaced.
    EXPECT_EQ(second, std::vector<int>{1});
    ASSERT_TRUE(browse->currentWeb);
    EXPECT_EQ(browse->currentWeb->url(), "https://b.example/");
    ASSERT_TRUE(oldPage);  // still on screen, no longer tracked
    // The old page's own close control closes that page only, not the one now tracked.
    oldPage->pressClose();
    EXPECT_FALSE(oldPage->showing());
    EXPECT_TRUE(browse->currentWeb);
    EXPECT_EQ(second, std::vector<int>{1});
    // Pressing close on the tracked page has the effect of CloseUrl: tracking ends and the current
    // callback hears 0.
    browse->currentWeb->pressClose();
    EXPECT_FALSE(browse->currentWeb);
    EXPECT_EQ(second, (std::vector<int>{1, 0}));
    EXPECT_TRUE(first.empty());
}

class RefusedAddress : public WebPages, public ::testing::WithParamInterface<const char*> {};

TEST_P(RefusedAddress, NothingOpensAndTheCallerHearsClosed) {
    // With the template set, an accepted address would open as a page; the check on openedURLs
    // rules out the system browser as well.
    browse->webObjRoot = tplView;
    LogCapture cap;
    std::vector<int> got;
    browse->ShowUrl(GetParam(), Record(got));
    EXPECT_EQ(got, std::vector<int>{0});
    EXPECT_FALSE(browse->currentWeb);
    EXPECT_TRUE(Application::openedURLs().empty());
    EXPECT_TRUE(cap.contains(LogType::Warning, "only http and https addresses are opened"));
    // The warning must not quote the address it refused. Most of the test addresses carry the word
    // "secret" so that a quoted one would be noticed.
    for (const auto& e : cap.entries()) EXPECT_EQ(e.text.find("secret"), std::string::npos);
    // The second way to open a page applies the same rule: for a refused address the view is not
    // even created.
    WebViewTool* tool = screen->add<WebViewTool>();
    tool->ShowPage(GetParam());
    EXPECT_EQ(tool->safeBrowsing, nullptr);
}

// Besides foreign schemes, the list has near misses of the accepted form: no host after the
// slashes, a single slash, a leading space, a line break inside, an empty text and no scheme at
// all.
INSTANTIATE_TEST_SUITE_P(Schemes, RefusedAddress,
                         ::testing::Values("javascript:alert('secret')", "file:///data/secret",
                                           "intent://secret#x", "data:text/html,secret", "ftp://host/secret",
                                           "https://", "http:/host", " https://host/", "https:///secret",
                                           "https://host/\nsecret", "", "secret-without-scheme"));

TEST(WebAddressRule, AcceptsWebAddressesInAnyCase) {
    for (const char* ok : {"http://host", "HTTPS://Host:8443/p?q=1#f", "https://[::1]/x"})
        EXPECT_TRUE(WebAddress::IsWebAddress(ok)) << ok;
    // The scheme comes back in lower case, so callers can compare it directly; text without a
    // scheme gives an empty string.
    EXPECT_EQ(WebAddress::SchemeOf("JavaScript:x"), "javascript");
    EXPECT_EQ(WebAddress::SchemeOf("no scheme here"), "");
}

TEST_F(WebPages, SafeBrowsingViewShowsTheAddress) {
    WebViewTool* tool = screen->add<WebViewTool>();
    tool->ShowPage("https://support.example/ticket");
    ASSERT_NE(tool->safeBrowsing, nullptr);
    EXPECT_EQ(tool->safeBrowsing->url(), "https://support.example/ticket");
    EXPECT_TRUE(tool->safeBrowsing->showing());
}

TEST(URLSettings, StartUpAddressAndTheSettableSix) {
    // The addresses are static and shared by the whole test program, so the test clears them
    // before it starts and again at the end.
    URLSetting::Reset();
    EXPECT_EQ(URLSetting::START_UP_URL(), "");
    URLSetting::SetStartUpHost("https://start.example:9000/");
    // The host was given with a trailing slash, and the joined address still has only one before
    // "startup". Setting the host leaves the login address empty.
    EXPECT_EQ(URLSetting::START_UP_URL(), "https://start.example:9000/startup");
    EXPECT_EQ(URLSetting::LOGIN_URL(), "");
    // Each setter gets its own letter, and the getters are then joined in the same order. Two
    // settings sharing or swapping their storage would change "ralesn".
    URLSetting::SetSERVER_RESOURCE_URL("r");
    URLSetting::SetAPP_DOWNLOAD_URL("a");
    URLSetting::SetLOGIN_URL("l");
    URLSetting::SetREPORT_ERROR_URL("e");
    URLSetting::SetSERVER_LIST_URL("s");
    URLSetting::SetNOTICE_URL("n");
    EXPECT_EQ(URLSetting::SERVER_RESOURCE_URL() + URLSetting::APP_DOWNLOAD_URL() + URLSetting::LOGIN_URL() +
                  URLSetting::REPORT_ERROR_URL() + URLSetting::SERVER_LIST_URL() + URLSetting::NOTICE_URL(),
              "ralesn");
    URLSetting::Reset();
}

}  // namespace
