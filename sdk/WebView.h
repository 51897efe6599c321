// The in-app web view: a component that loads one address and shows it over the game, and the
// safe-browsing view, a system page for one address. Headless: nothing is fetched or drawn. A
// loaded address is reported finished (status 200) at the next frame; a test or the demo can make
// the page send a message or press the view's own close control. Main thread only.
//
// Not done: no page is fetched, so no real status, redirect, script or cookie exists; show and
// hide only keep their settings.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Signal.h"

class WebView : public Behaviour {
    ENGINE_COMPONENT(WebView)
    ENGINE_CLONEABLE(WebView)
public:
    WebView() = default;
    // A copy keeps the settings, not the page, the listeners or the close handlers.
    WebView(const WebView& other);

    void load(const std::string& url);
    const std::string& url() const { return url_; }
    void show(bool fade, bool edge, float duration);
    void hide();
    bool showing() const { return showing_; }
    float showDuration() const { return duration_; }
    bool showFade() const { return fade_; }
    bool showEdge() const { return edge_; }
    void setBackButtonEnabled(bool on) { backButton_ = on; }
    bool backButtonEnabled() const { return backButton_; }

    // Handlers asked when the view's own close control is pressed; the view hides unless one
    // answers false. Answers an id for `removeShouldClose` (0 for an empty function).
    using ShouldClose = std::function<bool(WebView*)>;
    uint64_t addShouldClose(ShouldClose fn);
    bool removeShouldClose(uint64_t id);
    size_t shouldCloseCount() const { return shouldClose_.size(); }

    Signal<WebView*, int32_t, std::string>& onPageFinished() { return pageFinished_; }
    Signal<WebView*, std::string>& onMessageReceived() { return messageReceived_; }

    // The user presses the view's close control.
    void pressClose();
    // The page sends a message to the game.
    void receiveMessage(const std::string& message);

    void onFrame() override;

private:
    std::string url_;
    bool pendingFinish_ = false;
    bool showing_ = false, fade_ = false, edge_ = false, backButton_ = true;
    float duration_ = 0;
    uint64_t lastId_ = 0;
    std::vector<std::pair<uint64_t, ShouldClose>> shouldClose_;
    Signal<WebView*, int32_t, std::string> pageFinished_;
    Signal<WebView*, std::string> messageReceived_;
};

// The platform's safe-browsing page for one address.
class SafeBrowsingView {
public:
    static std::shared_ptr<SafeBrowsingView> create(const std::string& url);
    const std::string& url() const { return url_; }
    void show() { showing_ = true; }
    bool showing() const { return showing_; }

private:
    std::string url_;
    bool showing_ = false;
};
