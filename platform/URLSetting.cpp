/*
 * Keeps service addresses in static strings and joins the start-up one on request.
 */
#include "platform/URLSetting.h"

std::string URLSetting::START_UP_URL() {
    return s_startUpHost.empty() ? std::string() : s_startUpHost + "/startup";
}

// "host//" gives "host/startup"; "/" alone leaves the start-up address empty.
void URLSetting::SetStartUpHost(std::string host) {
    while (!host.empty() && host.back() == '/') host.pop_back();
    s_startUpHost = std::move(host);
}

void URLSetting::Reset() {
    s_startUpHost.clear();
    s_serverResource.clear();
    s_appDownload.clear();
    s_login.clear();
    s_reportError.clear();
    s_serverList.clear();
    s_notice.clear();
}
