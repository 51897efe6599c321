// The page opener and its web-view template as screen templates carry them: packed from a source
// into a real bundle, loaded back and copied; each screen copy opens its pages in copies of its own
// web-view template, and a reference to an object without a web view is reported and left unset.
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/SceneObject.h"
#include "platform/UIWebBrowseObj.h"
#include "sdk/WebView.h"
#include "tests/resources/TempDir.h"
#include "tests/ui/UiFixture.h"
#include "tools/lib-bundlepack/BundlePacker.h"
#include "ui/UIComponentTypes.h"

namespace {

class WebPageTemplateTest : public UiTest {
protected:
    TempDir dir;
    std::shared_ptr<AssetBundle> bundle;
    void SetUp() override {
        UiTest::SetUp();
        UIComponentTypes::Register();
    }
    // The screen template of the prefab source, through the packer and the bundle reader.
    SceneObject* Pack(const std::string& prefab) {
        WriteAll(dir / "src/bundles.json", R"({"assetsFolder": "GameResources/", "compress": true,
            "bundles": [{"name": "ui", "files": ["GameResources/ui/"]}]})");
        WriteAll(dir / "src/GameResources/ui/notice.prefab", prefab);
        BundlePacker::Result r = BundlePacker::Pack(dir / "src", dir / "out");
        EXPECT_TRUE(r.ok) << r.error;
        if (!r.ok) return nullptr;
        std::string error;
        bundle = AssetBundle::openFile(dir / "out/assetbundle/ui.assetbundle", &error);
        EXPECT_TRUE(bundle) << error;
        return bundle ? bundle->loadAsset<SceneObject>("assets/gameresources/ui/notice.prefab") : nullptr;
    }
};

const char* kNotice = R"({"name": "Notice", "components": [{"type": "RectTransform"},
    {"type": "UIWebBrowseObj", "webObjRoot": {"ref": "Web"}}],
  "children": [{"name": "Web", "active": false,
    "components": [{"type": "RectTransform"}, {"type": "WebView", "enabled": true}]}]})";

TEST_F(WebPageTemplateTest, EachScreenCopyOpensPagesInItsOwnWebViewTemplate) {
    SceneObject* tpl = Pack(kNotice);
    ASSERT_NE(tpl, nullptr);
    EXPECT_EQ(log.count(LogType::Warning), 0u);
    auto* tplOpener = tpl->get<UIWebBrowseObj>();
    ASSERT_NE(tplOpener, nullptr);
    ASSERT_NE(tplOpener->webObjRoot.get(), nullptr);
    EXPECT_EQ(tplOpener->webObjRoot.get()->sceneObject(), tpl->transform()->find("Web")->sceneObject());

    SceneObject* a = SceneObject::copy(tpl, canvas->transform());
    SceneObject* b = SceneObject::copy(tpl, canvas->transform());
    for (SceneObject* s : {a, b}) {
        auto* opener = s->get<UIWebBrowseObj>();
        ASSERT_NE(opener, nullptr);
        WebView* own = s->transform()->find("Web")->sceneObject()->get<WebView>();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(opener->webObjRoot.get(), own);
        EXPECT_EQ(opener->currentWeb.get(), nullptr);
    }

    // A page opens in a live copy of the screen's web-view template and closes again.
    auto* opener = a->get<UIWebBrowseObj>();
    std::vector<int> closes;
    opener->ShowUrl("https://example.test/notice", [&](int32_t v) { closes.push_back(v); });
    WebView* page = opener->currentWeb.get();
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page, opener->webObjRoot.get());
    EXPECT_TRUE(page->sceneObject()->activeInHierarchy());
    EXPECT_EQ(page->url(), "https://example.test/notice");
    EXPECT_TRUE(page->showing());
    EXPECT_FALSE(page->backButtonEnabled());
    EXPECT_TRUE(opener->webObjRoot.get()->backButtonEnabled());  // the template keeps its own
    EXPECT_EQ(b->get<UIWebBrowseObj>()->currentWeb.get(), nullptr);
    // A copy of a screen with a page open keeps the template, not the page or its callback.
    SceneObject* c = SceneObject::copy(a, canvas->transform());
    EXPECT_EQ(c->get<UIWebBrowseObj>()->currentWeb.get(), nullptr);
    EXPECT_FALSE(c->get<UIWebBrowseObj>()->closeHandle);
    EXPECT_EQ(c->get<UIWebBrowseObj>()->webObjRoot.get(),
              c->transform()->find("Web")->sceneObject()->get<WebView>());

    page->pressClose();  // the view's own close control
    EXPECT_EQ(opener->currentWeb.get(), nullptr);
    EXPECT_EQ(closes, (std::vector<int>{0}));
    EXPECT_TRUE(Application::openedURLs().empty());
}

TEST_F(WebPageTemplateTest, AReferenceToAnObjectWithoutAWebViewIsReportedAndPagesGoToTheBrowser) {
    SceneObject* tpl = Pack(R"({"name": "Notice", "components": [{"type": "RectTransform"},
        {"type": "UIWebBrowseObj", "webObjRoot": {"ref": "Plain"}, "fadeIn": true}],
      "children": [{"name": "Plain", "components": [{"type": "RectTransform"}]}]})");
    ASSERT_NE(tpl, nullptr);
    EXPECT_TRUE(log.contains(LogType::Warning, "UIWebBrowseObj webObjRoot names an object without one"));
    EXPECT_TRUE(log.contains(LogType::Warning, "fadeIn"));
    SceneObject* s = SceneObject::copy(tpl, canvas->transform());
    auto* opener = s->get<UIWebBrowseObj>();
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->webObjRoot.get(), nullptr);
    int answer = 99;
    opener->ShowUrl("https://example.test/help", [&](int32_t v) { answer = v; });
    EXPECT_EQ(answer, -1);
    ASSERT_EQ(Application::openedURLs().size(), 1u);
    EXPECT_EQ(Application::openedURLs()[0], "https://example.test/help");
}

}  // namespace
