/*
 * Keeps the web view's settings and hands page events to its listeners. `load` only stores the
 * address and raises a flag; the next `onFrame` lowers it and reports the page finished, so two
 * loads before a frame give one report, for the later address. Closing asks the registered
 * handlers first.
 */
#include "sdk/WebView.h"

WebView::WebView(const WebView& other)
    : Behaviour(other),
      fade_(other.fade_),
      edge_(other.edge_),
      backButton_(other.backButton_),
      duration_(other.duration_) {}

void WebView::load(const std::string& url) {
    url_ = url;
    pendingFinish_ = true;
}

void WebView::show(bool fade, bool edge, float duration) {
    showing_ = true;
    fade_ = fade;
    edge_ = edge;
    duration_ = duration;
}

void WebView::hide() {
    showing_ = false;
}

uint64_t WebView::addShouldClose(ShouldClose fn) {
    if (!fn) return 0;
    shouldClose_.emplace_back(++lastId_, std::move(fn));
    return lastId_;
}

bool WebView::removeShouldClose(uint64_t id) {
    for (auto it = shouldClose_.begin(); it != shouldClose_.end(); ++it)
        if (it->first == id) {
            shouldClose_.erase(it);
            return true;
        }
    return false;
}

void WebView::pressClose() {
    WeakRef<WebView> self(this);
    bool close = true;
    // A handler may close and destroy the view, or remove handlers: walk a copy.
    auto handlers = shouldClose_;
    for (auto& [id, fn] : handlers) {
        // A refusal does not end the walk: the remaining handlers are still asked.
        if (!fn(this)) close = false;
        if (!self) return;
    }
    if (close) hide();
}

void WebView::receiveMessage(const std::string& message) {
    messageReceived_.invoke(this, message);
}

void WebView::onFrame() {
    if (!pendingFinish_) return;
    // Lowered before the listeners run, so a `load` made by one of them is reported at the next
    // frame.
    pendingFinish_ = false;
    pageFinished_.invoke(this, 200, url_);
}

std::shared_ptr<SafeBrowsingView> SafeBrowsingView::create(const std::string& url) {
    auto v = std::make_shared<SafeBrowsingView>();
    v->url_ = url;
    return v;
}
