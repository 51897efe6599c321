#pragma once
// Service addresses. START_UP_URL is the start-up service's "/startup" path on the deployment's
// start-up host (a setting: empty until a deployment sets the host, and then the host + path);
// the six others are set at run time and start empty.
#include <string>

class URLSetting {
public:
    static std::string START_UP_URL();
    // The scheme and host, e.g. "https://host:port"; a trailing "/" is dropped.
    static void SetStartUpHost(std::string host);

    static const std::string& SERVER_RESOURCE_URL() { return s_serverResource; }
    static const std::string& APP_DOWNLOAD_URL() { return s_appDownload; }
    static const std::string& LOGIN_URL() { return s_login; }
    static const std::string& REPORT_ERROR_URL() { return s_reportError; }
    static const std::string& SERVER_LIST_URL() { return s_serverList; }
    static const std::string& NOTICE_URL() { return s_notice; }
    static void SetSERVER_RESOURCE_URL(std::string v) { s_serverResource = std::move(v); }
    static void SetAPP_DOWNLOAD_URL(std::string v) { s_appDownload = std::move(v); }
    static void SetLOGIN_URL(std::string v) { s_login = std::move(v); }
    static void SetREPORT_ERROR_URL(std::string v) { s_reportError = std::move(v); }
    static void SetSERVER_LIST_URL(std::string v) { s_serverList = std::move(v); }
    static void SetNOTICE_URL(std::string v) { s_notice = std::move(v); }

    // Every address back to empty (tests).
    static void Reset();

private:
    static inline std::string s_startUpHost, s_serverResource, s_appDownload, s_login, s_reportError,
        s_serverList, s_notice;
};
