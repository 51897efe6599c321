/*
 * Shows an accepted address in a new view; a refused one leaves safeBrowsing as it was and logs
 * only the scheme.
 */
#include "platform/WebViewTool.h"

#include "engine/EngineLog.h"
#include "platform/WebAddress.h"

void WebViewTool::ShowPage(const std::string& url) {
    if (!WebAddress::IsWebAddress(url)) {
        EngineLog::warning("WebViewTool: only http and https addresses are opened (scheme \"" +
                           WebAddress::SchemeOf(url) + "\" refused)");
        return;
    }
    safeBrowsing = SafeBrowsingView::create(url);
    safeBrowsing->show();
}
