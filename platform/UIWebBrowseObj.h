#pragma once
// Shows one web page at a time in a copy of a web-view template, or, without a template, in the
// system browser, and tells the scripts when it closes: 1 when a page was already open, 0 when the
// page closed, -1 when it went to the system browser. Only http and https addresses are opened.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "sdk/WebView.h"

class UIWebBrowseObj : public Behaviour {
    ENGINE_COMPONENT(UIWebBrowseObj)
    ENGINE_CLONEABLE(UIWebBrowseObj)
public:
    UIWebBrowseObj() = default;
    // A copy (a screen copied from its template) keeps the web-view template, not the open page,
    // its close callback or its subscriptions.
    UIWebBrowseObj(const UIWebBrowseObj& o) : Behaviour(o), webObjRoot(o.webObjRoot) {}

    using CloseCallback = std::function<void(int32_t)>;

    WeakRef<WebView> webObjRoot;
    WeakRef<WebView> currentWeb;
    CloseCallback closeHandle;

    void ShowUrl(const std::string& url, CloseCallback CloseEvent);
    // Closes the current page; calls the last close callback with 0 every time.
    void CloseUrl();
    bool OnOnShouldClose(WebView* webView);
    void OnPageFinished(WebView* webView, int32_t statusCode, const std::string& url) {}
    void OnMessageReceived(WebView* webView, const std::string& message) {}

    void onDestroyed() override;
    // A web-view template inside the copied tree becomes the copy's own.
    void remapReferences(const CloneMap& map) override;

private:
    void Unsubscribe();
    uint64_t shouldCloseId_ = 0;
    uint64_t pageFinishedId_ = 0;
};
