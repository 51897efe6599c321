/*
 * Opens a checked address in the system browser or in a fresh copy of the template, whose close
 * and page-finished events are routed back here. currentWeb, closeHandle and the two listener ids
 * describe the latest page alone. Unsubscribe finds the view through currentWeb, so it must run
 * before that reference changes. A close request from the view ends in CloseUrl, which destroys
 * the copy and then reports to the stored callback.
 */
#include "platform/UIWebBrowseObj.h"

#include "engine/Application.h"
#include "engine/CloneMap.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "platform/WebAddress.h"

void UIWebBrowseObj::ShowUrl(const std::string& url, CloseCallback CloseEvent) {
    if (!WebAddress::IsWebAddress(url)) {
        // Nothing opens, so the caller hears the page closed.
        EngineLog::warning("UIWebBrowseObj: only http and https addresses are opened (scheme \"" +
                           WebAddress::SchemeOf(url) + "\" refused)");
        if (CloseEvent) CloseEvent(0);
        return;
    }
    // Code 1 does not end the call: with no template the same callback then also gets -1.
    if (currentWeb && CloseEvent) CloseEvent(1);
    if (!webObjRoot) {
        Application::openURL(url);
        if (CloseEvent) CloseEvent(-1);
        return;
    }
    // A page open before stays on screen in its own copy and is no longer tracked.
    Unsubscribe();
    closeHandle = std::move(CloseEvent);
    SceneObject* copy = SceneObject::copy(webObjRoot->sceneObject());
    copy->setActive(true);
    WebView* view = copy->get<WebView>();
    currentWeb = view;
    if (!view) return;
    // Weak, since onDestroyed leaves the page open and its view can outlive this component.
    WeakRef<UIWebBrowseObj> self(this);
    shouldCloseId_ =
        view->addShouldClose([self](WebView* v) { return self ? self->OnOnShouldClose(v) : true; });
    pageFinishedId_ = view->onPageFinished().addListener([self](WebView* v, int32_t status, std::string u) {
        if (self) self->OnPageFinished(v, status, u);
    });
    view->setBackButtonEnabled(false);
    view->load(url);
    view->show(false, false, 0.4f);
}

void UIWebBrowseObj::Unsubscribe() {
    if (WebView* v = currentWeb.get()) {
        v->removeShouldClose(shouldCloseId_);
        v->onPageFinished().removeListener(pageFinishedId_);
    }
    shouldCloseId_ = pageFinishedId_ = 0;
}

void UIWebBrowseObj::CloseUrl() {
    if (WebView* v = currentWeb.get()) {
        Unsubscribe();
        Object::destroy(v->sceneObject());
    }
    // Emptied first, so the callback sees no open page.
    currentWeb = nullptr;
    if (closeHandle) closeHandle(0);
}

bool UIWebBrowseObj::OnOnShouldClose(WebView* webView) {
    CloseUrl();
    return true;
}

void UIWebBrowseObj::onDestroyed() {
    Unsubscribe();
}

void UIWebBrowseObj::remapReferences(const CloneMap& map) {
    webObjRoot = map.remap(webObjRoot);
}
