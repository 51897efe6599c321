#pragma once
// Opens a page in the platform's safe-browsing view (http and https addresses only).
#include <memory>
#include <string>

#include "engine/Component.h"
#include "sdk/WebView.h"

class WebViewTool : public Behaviour {
    ENGINE_COMPONENT(WebViewTool)
public:
    std::shared_ptr<SafeBrowsingView> safeBrowsing;
    void ShowPage(const std::string& url);
};
